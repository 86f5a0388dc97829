// The clocks passed over their quiet frames in one leap (as the render loop does between their
// events) start and end the same notes and clicks on the same frames, and end in the same state, as
// the clocks run one frame at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "NoteRecorder.h"
#include "dsp/Arpeggiator.h"
#include "dsp/HostSync.h"
#include "dsp/PatternPlayer.h"
#include "dsp/StepSequencer.h"

using namespace q51;
using q51::test::NoteRecorder;

namespace
{

// The three clocks wired as the engine wires them: sequencer, pattern player, arpeggiator.
struct Clocks
{
    EngineParams params;
    HostSync host;
    StepSequencer sequencer{params};
    PatternPlayer pattern{params};
    Arpeggiator arp{params};
    NoteRecorder notes;
    std::vector<std::pair<std::int64_t, float>> clicks;
    bool metronome = false;

    explicit Clocks(float rate)
    {
        host.prepare(rate);
        sequencer.prepare(rate);
        pattern.prepare(rate);
        arp.prepare(rate);
    }

    // The order matches the engine: sequencer, then pattern player, then arpeggiator, and only
    // then does the frame count move on. A pattern result above zero is a metronome click at that
    // pitch.
    void runFrame()
    {
        sequencer.run(notes, host);
        if (const float hz = pattern.run(notes, metronome); hz > 0.0f) clicks.emplace_back(notes.frame, hz);
        arp.run(notes);
        ++notes.frame;
    }
    std::int64_t quietFrames() const
    {
        // The smallest count is the only safe leap, because any longer one would pass over the
        // next event of some clock.
        return std::min({sequencer.quietFrames(), pattern.quietFrames(), arp.quietFrames()});
    }
    void skip(std::int64_t frames)
    {
        sequencer.skip(frames);
        pattern.skip(frames);
        arp.skip(frames);
        // The recorder's frame moves with the clocks, so marks made after a leap land on the same
        // frames as in the frame-by-frame run.
        notes.frame += frames;
    }

    // What the next frames depend on.
    std::vector<std::int64_t> state() const
    {
        // Besides the notes, the two runs must agree on every counter here. Otherwise they could
        // diverge later even if the marks matched up to the end.
        std::vector<std::int64_t> s = {sequencer.step(),    sequencer.countdown(), pattern.stateRaw(),
                                       pattern.countBeat(), pattern.pos(),         pattern.framesPerStep(),
                                       pattern.lastStep(),  pattern.cycle(),       pattern.skipCount(),
                                       arp.frames(),        arp.framesPerStep(),   arp.sounding()};
        for (auto n : pattern.soundingNotes())
            s.push_back(n);
        return s;
    }
};

using Change = std::function<void(Clocks&)>;

struct Case
{
    std::string name;
    float rate = 48000.0f;
    std::int64_t frames = 0;
    Change setup;
    // The key is the frame number, and the change runs just before that frame is played.
    std::map<std::int64_t, Change> changes; // applied before the frame
};

// The reference run: every frame is played, and nothing is skipped.
void playFrameByFrame(Clocks& c, const Case& k)
{
    k.setup(c);
    for (std::int64_t f = 0; f < k.frames; ++f)
    {
        if (auto change = k.changes.find(f); change != k.changes.end()) change->second(c);
        c.runFrame();
    }
}

// Returns the number of frames run one by one (the rest were leapt over).
std::int64_t playInLeaps(Clocks& c, const Case& k)
{
    k.setup(c);
    std::int64_t ran = 0;
    for (std::int64_t f = 0; f < k.frames;)
    {
        if (auto change = k.changes.find(f); change != k.changes.end()) change->second(c);
        c.runFrame();
        ++ran;
        ++f;
        // This finds the first change at or after frame f. The leap is capped there so the change
        // lands before the same frame as in the reference run. For example, with a change at
        // 70000, f at 69991 and 5000 quiet frames, the leap is 9.
        auto next = k.changes.upper_bound(f - 1);
        const std::int64_t limit = next == k.changes.end() ? k.frames : next->first;
        const std::int64_t leap = std::min(c.quietFrames(), limit - f);
        c.skip(leap);
        f += leap;
    }
    return ran;
}

std::vector<PatNote> somePattern()
{
    return {{0, 48, 0.8f, 1}, {0, 55, 0.6f, 3},  {3, 60, 1.0f, 1}, {5, 62, 0.9f, 2},
            {8, 64, 0.5f, 9}, {12, 67, 0.7f, 1}, {15, 72, 0.4f, 4}};
}

// Builds a staged pattern of the given number of steps and hands it to the pattern player.
void stage(Clocks& c, std::int64_t steps)
{
    StagedPattern staged;
    staged.stage(somePattern(), steps);
    staged.skip(3, 60);
    c.pattern.take(staged);
}

void holdKeys(Clocks& c, std::initializer_list<std::int32_t> keys)
{
    for (auto k : keys)
        c.arp.press(k);
}

TEST(ClockLeap, MatchesTheClocksRunFrameByFrame)
{
    // The changes hit each clock mid-run: key releases and presses, tempo changes, host jumps,
    // external steps only 100 frames apart, record and play toggles, and stops.
    const Case cases[] = {
        {"arpeggiator climbing and falling over two octaves",
         48000,
         200000,
         [](Clocks& c)
         {
             c.params.arpOn = 1;
             c.params.arpMode = 1;
             c.params.arpRange = 2;
             holdKeys(c, {64, 60, 67});
         },
         {{70000, [](Clocks& c) { c.arp.release(60); }},
          {90001, [](Clocks& c) { c.params.seqBPM = 187.0f; }},
          {120000, [](Clocks& c) { c.arp.align(17.6); }},
          {150000, [](Clocks& c) { c.params.arpOn = 0; }}}},
        {"arpeggiator falling at a low rate with short gates",
         8000,
         60000,
         [](Clocks& c)
         {
             c.params.arpOn = 1;
             c.params.arpMode = 2;
             c.params.arpRange = 3;
             c.params.seqBPM = 240.0f;
             c.params.seqGate = 0.01f;
             holdKeys(c, {50, 53});
         },
         {{30000, [](Clocks& c) { c.arp.release(50), c.arp.release(53); }},
          {40000, [](Clocks& c) { holdKeys(c, {41}); }}}},
        {"sequencer with rests, a host jump and a stop",
         44100,
         150000,
         [](Clocks& c)
         {
             c.params.seqRun = 1;
             c.params.seqBPM = 133.0f;
             c.params.seqGate = 0.9f;
             for (int s = 0; s < 16; ++s)
                 c.params.seqNotes[static_cast<std::size_t>(s)] = s % 3 == 1 ? -1 : 40 + s;
         },
         {{50000, [](Clocks& c) { c.sequencer.relocate(true, 9.45); }},
          {70000, [](Clocks& c) { c.sequencer.relocate(false, 13.2); }},
          {120000, [](Clocks& c) { c.params.seqRun = 0; }}}},
        {"sequencer on external steps",
         48000,
         40000,
         [](Clocks& c)
         {
             c.params.seqRun = 1;
             c.params.extSync = 1;
             c.params.seqGate = 0.2f;
             for (int s = 0; s < 16; ++s)
                 c.params.seqNotes[static_cast<std::size_t>(s)] = 60 + s;
         },
         {{5000, [](Clocks& c) { c.sequencer.externalStep(c.notes); }},
          {9000, [](Clocks& c) { c.sequencer.externalStep(c.notes); }},
          {9100, [](Clocks& c) { c.sequencer.externalStep(c.notes); }},
          {30000, [](Clocks& c) { c.sequencer.externalStop(); }}}},
        {"pattern playing with the metronome, wrapping, a tempo change and a host jump",
         48000,
         400000,
         [](Clocks& c)
         {
             c.metronome = true;
             stage(c, 16);
             c.pattern.playStop(c.notes, c.host);
         },
         {{150000, [](Clocks& c) { c.params.seqBPM = 151.0f; }},
          {222222, [](Clocks& c) { c.pattern.relocate(c.notes, true, 6.1); }},
          {250000, [](Clocks& c) { c.pattern.relocate(c.notes, false, 10.95); }},
          {300000, [](Clocks& c) { c.pattern.clear(c.notes); }}}},
        {"record: the count-in, then recording a short pattern, then playing",
         44100,
         300000,
         [](Clocks& c)
         {
             c.params.seqBPM = 160.0f;
             stage(c, 6);
             c.pattern.record();
         },
         {{200000, [](Clocks& c) { c.pattern.record(); }},
          {260000, [](Clocks& c) { c.pattern.playStop(c.notes, c.host); }}}},
        {"all three at once",
         48000,
         300000,
         [](Clocks& c)
         {
             c.params.arpOn = 1;
             c.params.seqRun = 1;
             c.params.seqBPM = 97.0f;
             for (int s = 0; s < 16; ++s)
                 c.params.seqNotes[static_cast<std::size_t>(s)] = 30 + s;
             holdKeys(c, {62, 65});
             stage(c, 16);
             c.pattern.playStop(c.notes, c.host);
         },
         {}},
    };
    for (const Case& k : cases)
    {
        // Each run gets its own fresh Clocks, so the two runs share no state.
        Clocks byFrame(k.rate), inLeaps(k.rate);
        playFrameByFrame(byFrame, k);
        const auto ran = playInLeaps(inLeaps, k);
        EXPECT_EQ(inLeaps.notes.marks, byFrame.notes.marks) << k.name;
        EXPECT_EQ(inLeaps.notes.velocities, byFrame.notes.velocities) << k.name;
        EXPECT_EQ(inLeaps.clicks, byFrame.clicks) << k.name;
        EXPECT_EQ(inLeaps.state(), byFrame.state()) << k.name;
        EXPECT_FALSE(byFrame.notes.marks.empty()) << k.name;
        // Fewer than one frame in twenty may be played one at a time. For 200000 frames that is
        // under 10000, which shows that leaping actually happens.
        EXPECT_LT(ran, k.frames / 20) << k.name << ": the leaps pass over most frames";
    }
}

} // namespace
