/*
 * Checks the engine's clocks as a host would drive them: the transport's count-in, record, play
 * and clear, the pattern's note lengths and skips, the metronome, the arpeggiator's orders, the
 * internal sequencer and the following of a host's position. Each test builds an EngineRig, sends
 * events, stages a pattern or writes parameters, renders frames, and reads the outcome from the
 * engine or its probe. The helpers render one frame at a time through runEach and log each frame
 * where a click starts or the arpeggiator changes note. At 48000 Hz and 120 BPM, the rig's
 * defaults as the tests read them, a step is 6000 frames and a beat 24000.
 */
#include "dsp/SynthEngine.h"

#include <gtest/gtest.h>

#include <vector>

#include "EngineTestSupport.h"

using q51::SynthEngine;
using q51::test::EngineRig;
using q51::test::Kind;
using State = SynthEngine::LoopState;

namespace
{

// Where a click started: its frame within the run, its pitch, and the count-in beat the engine
// reported at that frame.
struct Click
{
    std::int64_t at;
    float hz;
    std::int32_t beat;
};

// Renders sample by sample and lists every click that starts.
std::vector<Click> clicksOver(EngineRig& rig, std::int64_t frames)
{
    std::vector<Click> clicks;
    // Starting from the present envelope keeps a click already ringing before the run from being
    // counted.
    float last = rig.probe().clickEnv();
    rig.runEach(frames,
                [&](std::int64_t i, float, float)
                {
                    const float env = rig.probe().clickEnv();
                    // A click is taken to start wherever the envelope rises from one frame to the
                    // next; its decay never adds one.
                    if (env > last) clicks.push_back({i, rig.probe().clickHz(), rig.engine.loopCountBeat()});
                    last = env;
                });
    return clicks;
}

// Notes the arpeggiator starts, in order, over `frames` samples.
std::vector<int> arpNotes(EngineRig& rig, std::int64_t frames)
{
    std::vector<int> notes;
    // Negative means nothing sounds. The same note twice in a row is listed once, so a single held
    // note repeating shows up only once.
    std::int32_t last = rig.probe().arpeggiator().sounding();
    rig.runEach(frames,
                [&](std::int64_t, float, float)
                {
                    const std::int32_t now = rig.probe().arpeggiator().sounding();
                    if (now >= 0 && now != last) notes.push_back(now);
                    last = now;
                });
    return notes;
}

// Sixteen steps unless told otherwise; drain runs right after stagePattern, before the test goes
// on.
void stage(EngineRig& rig, std::vector<SynthEngine::PatNote> notes, int steps = 16)
{
    rig.engine.stagePattern(notes, steps);
    rig.drain();
}

TEST(EngineTransport, RecordCountsInFourClickedBeatsThenRecords)
{
    EngineRig rig;
    rig.send(Kind::record);
    EXPECT_EQ(rig.engine.loopState(), State::countIn);
    // 24000 × 4 − 1 frames reaches the frame just before the fifth beat would begin, so all four
    // count-in clicks fall inside the run.
    const auto clicks = clicksOver(rig, 24000 * 4 - 1);
    ASSERT_EQ(clicks.size(), 4u);
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ(clicks[static_cast<std::size_t>(b)].at, b * 24000);
        // The first beat is accented at 1568 Hz and the rest click at 1046 Hz.
        EXPECT_EQ(clicks[static_cast<std::size_t>(b)].hz, b == 0 ? 1568.0f : 1046.0f);
        EXPECT_EQ(clicks[static_cast<std::size_t>(b)].beat, b + 1);
    }
    EXPECT_EQ(rig.engine.loopState(), State::countIn);
    // Frame 96000 ends the count-in: recording starts with the beat count cleared and the pattern
    // at its start.
    rig.run(1);
    EXPECT_EQ(rig.engine.loopState(), State::recording);
    EXPECT_EQ(rig.engine.loopCountBeat(), 0);
    EXPECT_EQ(rig.engine.patPos(), 0);

    rig.send(Kind::record);
    EXPECT_EQ(rig.engine.loopState(), State::playing);
    // Once recorded, record toggles straight between playing and recording.
    rig.send(Kind::record);
    EXPECT_EQ(rig.engine.loopState(), State::recording); // no second count-in
}

TEST(EngineTransport, RecordDuringCountInCancels)
{
    EngineRig rig;
    rig.send(Kind::record);
    // 30000 frames lies past the second click at 24000, so the count stands at beat 2 when record
    // cancels it.
    rig.run(30000);
    EXPECT_EQ(rig.engine.loopCountBeat(), 2);
    rig.send(Kind::record);
    EXPECT_EQ(rig.engine.loopState(), State::idle);
    EXPECT_EQ(rig.engine.loopCountBeat(), 0);
}

TEST(EngineTransport, CountInBeatHasAFloorAtLowRates)
{
    EngineRig rig(8000.0);
    // The count-in's four beats last 16000 frames in all, as the two runs below expect.
    rig.engine.params.seqBPM = 240.0f; // 2000 samples a beat, raised to 4000
    rig.send(Kind::record);
    rig.run(4000 * 4 - 1);
    EXPECT_EQ(rig.engine.loopState(), State::countIn);
    rig.run(1);
    EXPECT_EQ(rig.engine.loopState(), State::recording);
}

TEST(EngineTransport, PlayStartsAndStopReleasesThePatternNotes)
{
    EngineRig rig;
    stage(rig, {{0, 60, 0.8f, 16}});
    rig.send(Kind::playStop);
    EXPECT_EQ(rig.engine.loopState(), State::playing);
    rig.run(100);
    const int v = rig.gatedVoice(60);
    ASSERT_GE(v, 0);
    // The note's velocity of 0.8 becomes the voice's level.
    EXPECT_FLOAT_EQ(rig.probe().voice(v).level, 0.8f);
    EXPECT_EQ(rig.probe().pattern().soundingNotes().size(), 1u);

    rig.send(Kind::playStop);
    EXPECT_EQ(rig.engine.loopState(), State::idle);
    EXPECT_TRUE(rig.probe().pattern().soundingNotes().empty());
    EXPECT_EQ(rig.gatedVoice(60), -1);
    EXPECT_EQ(rig.engine.patPos(), 0);
}

TEST(EngineTransport, ClearKeepsTheStateButRewindsAndEmpties)
{
    EngineRig rig;
    stage(rig, {{0, 60, 1.0f, 16}});
    rig.engine.stageSkip(5, 62);
    rig.send(Kind::playStop);
    rig.run(9000);
    // After 9000 frames the skip staged at step 5 is still waiting, so a clear has something to
    // empty.
    ASSERT_EQ(rig.probe().pattern().skipCount(), 1);
    rig.send(Kind::patternClear);
    EXPECT_EQ(rig.engine.loopState(), State::playing);
    EXPECT_EQ(rig.engine.patPos(), 0);
    // A last step of −1 means no step has been played since the rewind.
    EXPECT_EQ(rig.probe().pattern().lastStep(), -1);
    EXPECT_EQ(rig.probe().pattern().skipCount(), 0);
    EXPECT_TRUE(rig.probe().pattern().soundingNotes().empty());
    EXPECT_EQ(rig.gatedVoice(60), -1);
}

TEST(EngineTransport, NotesEndAfterTheirGateOrLength)
{
    struct Case
    {
        std::int32_t dur;
        std::int64_t frames; // samples the note is held
    };
    // Gate 0.5 of a 6000-sample step; a longer note lasts dur steps less 600 samples.
    const Case cases[] = {{1, 3000}, {2, 11400}, {4, 23400}};
    for (const Case& c : cases)
    {
        EngineRig rig;
        stage(rig, {{0, 60, 1.0f, c.dur}});
        rig.send(Kind::playStop);
        // Rendering one frame at a time puts the release on exactly frame c.frames and not
        // somewhere inside a larger block.
        rig.run(c.frames - 1, 1);
        EXPECT_GE(rig.gatedVoice(60), 0) << "dur " << c.dur;
        rig.run(1);
        EXPECT_EQ(rig.gatedVoice(60), -1) << "dur " << c.dur;
    }
}

TEST(EngineTransport, AnAbsurdGateHoldsTheNoteInsteadOfOverflowing)
{
    EngineRig rig;
    // This gate times a 6000-frame step comes to 6e23 frames, beyond what std::int64_t holds; the
    // test asks only that the note still sounds at the end of its step.
    rig.engine.params.seqGate = 1.0e20f;
    stage(rig, {{0, 60, 1.0f, 1}});
    rig.send(Kind::playStop);
    rig.run(5999, 1);
    EXPECT_GE(rig.gatedVoice(60), 0);
}

TEST(EngineTransport, ASkipPassesOverOneNoteOnce)
{
    EngineRig rig;
    stage(rig, {{3, 60, 1.0f, 1}, {3, 64, 1.0f, 1}}, 4);
    rig.engine.stageSkip(3, 60);
    rig.send(Kind::playStop);
    // 18001 frames is one frame into step 3, where both notes are due but 60 is skipped, so only
    // 64 sounds and the skip is used up.
    rig.run(6000 * 3 + 1);
    EXPECT_EQ(rig.probe().pattern().soundingNotes().size(), 1u);
    EXPECT_EQ(rig.probe().pattern().soundingNotes()[0], 64);
    EXPECT_EQ(rig.probe().pattern().skipCount(), 0);
    // Another 24000 frames is one pass of the four steps, landing again in step 3 of the next
    // cycle, where both notes play.
    rig.run(6000 * 4); // next pass: both
    EXPECT_EQ(rig.probe().pattern().soundingNotes().size(), 2u);
    EXPECT_EQ(rig.engine.patCycle(), 1);
}

TEST(EngineTransport, MetronomeClicksOnBeatsWithTheBarAccented)
{
    EngineRig rig;
    rig.engine.setMetronome(true);
    stage(rig, {});
    rig.send(Kind::playStop);
    // Sixteen steps of 6000 frames hold four beats, so four clicks, the first on the bar accented.
    const auto clicks = clicksOver(rig, 6000 * 16);
    ASSERT_EQ(clicks.size(), 4u);
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_EQ(clicks[static_cast<std::size_t>(b)].at, b * 24000);
        EXPECT_EQ(clicks[static_cast<std::size_t>(b)].hz, b == 0 ? 1568.0f : 1046.0f);
    }
}

TEST(EngineTransport, StepLengthFollowsTempoWithItsFloor)
{
    struct Case
    {
        double rate;
        float bpm;
        std::int64_t pattern, arp;
    };
    // 8000 Hz at 240 BPM would give 500 frames a step, raised to 1000. A 10 BPM request gives
    // 18000 frames, the step length at 40 BPM (48000 × 60 / 40 / 4), the same floor that host
    // tempos are clamped to below.
    const Case cases[] = {{48000, 120, 6000, 6000}, {8000, 240, 1000, 1000}, {48000, 10, 18000, 18000}};
    for (const Case& c : cases)
    {
        EngineRig rig(c.rate);
        rig.engine.params.seqBPM = c.bpm;
        rig.engine.params.arpOn = 1;
        rig.send(Kind::noteOn, 60);
        rig.send(Kind::playStop);
        // Two frames let the clocks take up the new tempo before their step lengths are read.
        rig.run(2);
        EXPECT_EQ(rig.engine.patFramesPerStep(), c.pattern);
        EXPECT_EQ(rig.probe().arpeggiator().framesPerStep(), c.arp);
    }
}

// ---- Arpeggiator ----------------------------------------------------------------------------

TEST(EngineArpeggiator, OrdersClimbFallAndSpanOctaves)
{
    struct Case
    {
        int mode, range;
        std::vector<int> notes;
    };
    // Mode 0 climbs, mode 1 climbs and falls without repeating its ends, mode 2 falls; each range
    // above 1 adds the same chord an octave (12 semitones) higher.
    const Case cases[] = {
        {0, 1, {60, 64, 67, 60, 64, 67}},
        {1, 1, {60, 64, 67, 64, 60, 64, 67}},
        {2, 1, {67, 64, 60, 67, 64, 60}},
        {0, 2, {60, 64, 67, 72, 76, 79, 60}},
        {1, 2, {60, 64, 67, 72, 76, 79, 76, 72, 67}},
        {0, 9, {60, 64, 67, 72, 76, 79, 84, 88, 91, 60}}, // range limited to 3
    };
    for (const Case& c : cases)
    {
        EngineRig rig;
        rig.engine.params.arpOn = 1;
        rig.engine.params.arpMode = c.mode;
        rig.engine.params.arpRange = c.range;
        for (int n : {64, 60, 67})
            rig.send(Kind::noteOn, n); // pressing order does not matter
        // Each expected note gets one 6000-frame step of rendering.
        const auto played = arpNotes(rig, 6000 * static_cast<std::int64_t>(c.notes.size()));
        EXPECT_EQ(played, c.notes) << "mode " << c.mode << " range " << c.range;
    }
}

TEST(EngineArpeggiator, OctavesStopAtTheTopNoteAndOneHeldNoteRepeats)
{
    EngineRig rig;
    rig.engine.params.arpOn = 1;
    rig.engine.params.arpMode = 1;
    rig.engine.params.arpRange = 3;
    rig.send(Kind::noteOn, 110);
    std::vector<int> played;
    std::int32_t last = -1;
    // Unlike arpNotes, this logs every start after a silence, so the same note repeated is seen
    // each time.
    rig.runEach(6000 * 6,
                [&](std::int64_t, float, float)
                {
                    const auto now = rig.probe().arpeggiator().sounding();
                    if (now >= 0 && last < 0) played.push_back(now);
                    last = now;
                });
    // Three octaves from 110 would reach 134; the expected 127 stands in its place at the top.
    EXPECT_EQ(played, (std::vector<int>{110, 122, 127, 122, 110, 122}));
}

TEST(EngineArpeggiator, TurningOffReleasesItsNote)
{
    EngineRig rig;
    rig.engine.params.arpOn = 1;
    // With a gate of 0.95 the second step's note, begun at 6000, still sounds at 6100 when the
    // arpeggiator is turned off.
    rig.engine.params.seqGate = 0.95f;
    rig.send(Kind::noteOn, 60);
    rig.run(6100);
    ASSERT_EQ(rig.probe().arpeggiator().sounding(), 60);
    rig.engine.params.arpOn = 0;
    rig.run(1);
    EXPECT_EQ(rig.probe().arpeggiator().sounding(), -1);
    EXPECT_EQ(rig.gatedVoice(60), -1);
}

// ---- Internal sequencer ---------------------------------------------------------------------

TEST(EngineSequencer, RunsTheStepsWhenSwitchedOn)
{
    EngineRig rig;
    auto& p = rig.engine.params;
    p.seqNotes[0] = 60;
    // −1 leaves step 1 as a rest.
    p.seqNotes[1] = -1;
    p.seqNotes[2] = 62;
    p.seqRun = 1;
    rig.run(1);
    EXPECT_EQ(rig.probe().sequencer().step(), 0);
    EXPECT_GE(rig.gatedVoice(60), 0);
    rig.run(3310); // a gate of (0.5 × 0.8 + 0.15) × 6000 samples
    EXPECT_EQ(rig.gatedVoice(60), -1);
    // 1 + 3310 + 8690 = 12001 frames, one frame into step 2 at 12000.
    rig.run(6000 * 2 - 3310);
    EXPECT_EQ(rig.probe().sequencer().step(), 2);
    EXPECT_GE(rig.gatedVoice(62), 0);
    p.seqRun = 0;
    rig.run(1);
    EXPECT_EQ(rig.gatedVoice(62), -1);
}

// ---- Host synchronisation -------------------------------------------------------------------

TEST(EngineHostSync, TempoIsClampedAndSyncStartsWithTheSecondMovingBlock)
{
    EngineRig rig;
    rig.engine.syncHost(false, 256, 300.0, 0.0);
    // 300 BPM is clamped to 240 and 20 BPM to 40.
    EXPECT_FLOAT_EQ(rig.engine.params.seqBPM.load(), 240.0f);
    rig.engine.syncHost(false, 256, 20.0, 0.0);
    EXPECT_FLOAT_EQ(rig.engine.params.seqBPM.load(), 40.0f);
    rig.engine.syncHost(true, 256, 120.0, 0.0);
    EXPECT_FALSE(rig.probe().hostMoving());
    // Two moving blocks in a row are needed before the host counts as moving; one stopped block
    // clears it.
    rig.engine.syncHost(true, 256, 120.0, 0.0);
    EXPECT_TRUE(rig.probe().hostMoving());
    rig.engine.syncHost(false, 256, 120.0, 0.0);
    EXPECT_FALSE(rig.probe().hostMoving());
    rig.engine.syncHost(true, 256, std::nan(""), 1.0); // no tempo: kept
    EXPECT_FLOAT_EQ(rig.engine.params.seqBPM.load(), 120.0f);
}

TEST(EngineHostSync, SmallDeviationsAreSmoothedAndLargeOnesJump)
{
    EngineRig rig;
    // 480 frames of a 6000-frame step.
    const int block = 480; // at 120 BPM: 0.08 steps a block
    rig.engine.syncHost(true, block, 120.0, 0.0);
    rig.engine.syncHost(true, block, 120.0, 0.0); // jump from "unsynchronised"
    EXPECT_EQ(rig.probe().host().locked(), 0);
    EXPECT_DOUBLE_EQ(rig.probe().host().pos(), 0.0);
    // The host reports 0.1 steps ahead of the expected 0.08: the first locked block moves half way.
    rig.engine.syncHost(true, block, 120.0, 0.18 / 4.0);
    EXPECT_EQ(rig.probe().host().locked(), 1);
    EXPECT_NEAR(rig.probe().host().pos(), 0.13, 1e-12);
    // The next block moves a third of the way.
    rig.engine.syncHost(true, block, 120.0, 0.24 / 4.0);
    EXPECT_EQ(rig.probe().host().locked(), 2);
    EXPECT_NEAR(rig.probe().host().pos(), 0.21 + 0.03 / 3.0, 1e-12);
    // 0.6 steps off: a jump.
    rig.engine.syncHost(true, block, 120.0, 0.82 / 4.0 + 0.6 / 4.0);
    EXPECT_EQ(rig.probe().host().locked(), 0);
    EXPECT_NEAR(rig.probe().host().pos(), 1.42, 1e-12);
}

TEST(EngineHostSync, PlayWhileTheHostMovesStartsAtItsPosition)
{
    EngineRig rig;
    stage(rig, {});
    rig.engine.syncHost(true, 256, 120.0, 0.0);
    // Two beats are eight steps, so playing starts at 8 × 6000 frames.
    rig.engine.syncHost(true, 256, 120.0, 2.0); // step 8
    rig.send(Kind::playStop);
    EXPECT_EQ(rig.engine.patPos(), 8 * 6000);
}

TEST(EngineHostSync, AJumpReleasesNotesAndRestartsTheStepEarlyInIt)
{
    EngineRig rig;
    stage(rig, {{0, 60, 1.0f, 8}, {5, 64, 1.0f, 8}});
    rig.engine.syncHost(true, 256, 120.0, 0.0);
    rig.engine.syncHost(true, 256, 120.0, 0.0);
    rig.send(Kind::playStop);
    rig.run(256);
    ASSERT_GE(rig.gatedVoice(60), 0);

    // A jump lands early in step 5, so its note at step 5 still starts within the next 256 frames.
    rig.engine.syncHost(true, 256, 120.0, 5.1 / 4.0); // early in step 5
    EXPECT_TRUE(rig.probe().pattern().soundingNotes().empty());
    EXPECT_EQ(rig.gatedVoice(60), -1);
    rig.run(256);
    EXPECT_GE(rig.gatedVoice(64), 0);

    // Landing half way into a step marks it played without sounding its notes.
    rig.engine.syncHost(true, 256, 120.0, 9.5 / 4.0); // half way into step 9: its notes are not replayed
    EXPECT_EQ(rig.probe().pattern().lastStep(), 9);
    rig.engine.syncHost(true, 256, 120.0, 5.5 / 4.0); // half way into step 5: not replayed either
    rig.run(256);
    EXPECT_TRUE(rig.probe().pattern().soundingNotes().empty());
}

TEST(EngineHostSync, SmallCorrectionsNeverStepBackOverAPlayedStep)
{
    EngineRig rig;
    stage(rig, {});
    rig.send(Kind::playStop);
    rig.run(3 * 6000 + 10); // step 3 has begun
    ASSERT_EQ(rig.probe().pattern().lastStep(), 3);
    // 2.9 lies behind step 3, which has already played, so the position holds at the start of step
    // 3.
    rig.probe().relocatePattern(false, 2.9);
    EXPECT_EQ(rig.engine.patPos(), 3 * 6000);
    rig.probe().relocatePattern(false, 3.5);
    // 3.5 steps is 21000 frames; 7.25 steps below is 43500.
    EXPECT_EQ(rig.engine.patPos(), 3 * 6000 + 3000);
    rig.probe().relocatePattern(false, 7.25);
    EXPECT_EQ(rig.engine.patPos(), 7 * 6000 + 1500);
}

TEST(EngineHostSync, AJumpPutsTheArpeggiatorAtTheSameFractionOfItsStep)
{
    EngineRig rig;
    rig.engine.syncHost(true, 256, 120.0, 0.0);
    rig.engine.syncHost(true, 256, 120.0, 2.0 / 4.0 + 0.25 / 4.0); // 2.25 steps
    // The arpeggiator is put a quarter into its own step, the same fraction as the pattern's 2.25,
    // so 3000 of 12000 frames.
    EXPECT_EQ(rig.probe().arpeggiator().frames(), 12000 / 4);      // arpFramesPerStep still 12000
}

TEST(EngineHostSync, SequencerFollowsAJump)
{
    EngineRig rig;
    rig.engine.params.seqRun = 1;
    rig.run(1);
    rig.engine.syncHost(true, 256, 120.0, 0.0);
    // One beat is step 4 with no fraction: the sequencer stands at step 3 with one frame left, so
    // step 4 begins on the next frame.
    rig.engine.syncHost(true, 256, 120.0, 1.0); // step 4, frac 0: replays step 4 next sample
    EXPECT_EQ(rig.probe().sequencer().step(), 3);
    EXPECT_EQ(rig.probe().sequencer().countdown(), 1);
    rig.engine.syncHost(true, 256, 120.0, 5.5 / 4.0); // step 5.5
    EXPECT_EQ(rig.probe().sequencer().step(), 5);
    // Half way into step 5 leaves 3000 of its 6000 frames.
    EXPECT_EQ(rig.probe().sequencer().countdown(), 3000);
}

} // namespace

// Running clocks render in runs between their events: a block of any length sounds the same as
// the same frames one at a time (the chorus, whose sway is worked out per run, is off).
TEST(EngineClockRuns, RunningClocksSoundTheSameInAnyBlockLength)
{
    struct Case
    {
        const char* name;
        void (*setup)(EngineRig&);
    };
    const Case cases[] = {
        {"arpeggiator",
         [](EngineRig& rig)
         {
             rig.engine.params.arpOn = 1;
             rig.engine.params.arpMode = 1;
             rig.engine.params.arpRange = 2;
             rig.engine.params.seqBPM = 173.0f;
             for (int n : {48, 55, 60, 64})
                 rig.post(Kind::noteOn, n);
         }},
        {"pattern with the metronome",
         [](EngineRig& rig)
         {
             rig.engine.setMetronome(true);
             rig.engine.stagePattern(
                 std::vector<SynthEngine::PatNote>{
                     {0, 48, 0.8f, 1}, {2, 60, 1.0f, 3}, {5, 67, 0.6f, 1}, {9, 72, 0.9f, 2}},
                 12);
             rig.post(Kind::playStop);
         }},
        {"count-in",
         [](EngineRig& rig)
         {
             rig.engine.params.seqBPM = 200.0f;
             rig.post(Kind::record);
         }},
        {"sequencer",
         [](EngineRig& rig)
         {
             rig.engine.params.seqRun = 1;
             for (std::size_t s = 0; s < 16; ++s)
                 rig.engine.params.seqNotes[s] = s % 4 == 3 ? -1 : 36 + static_cast<int>(s);
         }},
    };
    // Two seconds at 48000 Hz.
    constexpr std::int64_t frames = 48000 * 2;
    for (const Case& c : cases)
    {
        std::vector<float> byFrame, inBlocks;
        for (int block : {1, 509})
        {
            EngineRig rig;
            // The same drift seed in both rigs keeps everything apart from block length alike.
            rig.engine.seedDrift(7);
            rig.engine.params.chorus = 0;
            c.setup(rig);
            auto& out = block == 1 ? byFrame : inBlocks;
            for (std::int64_t done = 0; done < frames; done += block)
            {
                // 96000 frames in blocks of 509 is 188 full blocks and a last one of 308; rig.left
                // and rig.right hold only that run's frames.
                rig.run(std::min<std::int64_t>(block, frames - done), block);
                for (std::size_t i = 0; i < rig.left.size(); ++i)
                {
                    out.push_back(rig.left[i]);
                    out.push_back(rig.right[i]);
                }
            }
        }
        ASSERT_EQ(byFrame.size(), inBlocks.size()) << c.name;
        std::size_t differ = 0;
        for (std::size_t i = 0; i < byFrame.size(); ++i)
            differ += byFrame[i] != inBlocks[i] ? 1 : 0;
        EXPECT_EQ(differ, 0u) << c.name;
        // The two renders must also make sound, so that matching silence cannot pass.
        EXPECT_GT(q51::test::peak(byFrame), 0.01f) << c.name;
    }
}
