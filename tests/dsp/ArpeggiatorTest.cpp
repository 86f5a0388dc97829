/*
 * Drives the Arpeggiator one frame at a time while a NoteRecorder logs note starts and stops with
 * their frame numbers. The first test measures step and gate lengths against tempo, gate and rate.
 * The second checks that releasing the keys lets the current note finish its gate, and that reset
 * silences it at once.
 */
#include "dsp/Arpeggiator.h"

#include <gtest/gtest.h>

#include "NoteRecorder.h"

using q51::Arpeggiator;
using q51::test::NoteRecorder;

namespace
{

struct Rig
{
    // Declared before arp, so it is built first; arp is given this object and sees later writes to
    // it.
    q51::EngineParams params;
    Arpeggiator arp{params};
    NoteRecorder notes;

    explicit Rig(float rate)
    {
        arp.prepare(rate);
        params.arpOn = 1;
    }
    void run(std::int64_t frames)
    {
        // The recorder's frame advances after each run, so each recorded mark carries the frame it
        // happened on.
        for (std::int64_t i = 0; i < frames; ++i, ++notes.frame)
            arp.run(notes);
    }
};

TEST(Arpeggiator, StepAndGateFollowTempoAndGateWithinTheirLimits)
{
    struct Case
    {
        float rate, bpm, gate;
        std::int64_t step, held; // samples
    };
    // At 48 kHz and 120 bpm a beat is 24000 frames, and a step is a quarter of that, 6000. A tempo
    // of 10 is raised to 40, giving 48000·60/40/4 = 18000. At 44100 Hz and 133 bpm the step is
    // 4973.68, truncated to 4973, and half of that truncates to 2486.
    const Case cases[] = {
        {48000, 120, 0.5f, 6000, 3000},
        {48000, 120, 0.01f, 6000, 600}, // gate at least 0.1 of a step
        {48000, 120, 2.0f, 6000, 5700}, // at most 0.95
        {48000, 10, 0.5f, 18000, 9000}, // tempo at least 40
        {8000, 240, 0.1f, 1000, 200},   // a step of 500 raised to 1000;
                                        // a gate of 100 raised to 200
        {44100, 133, 0.5f, 4973, 2486},
    };
    for (const Case& c : cases)
    {
        Rig rig(c.rate);
        rig.params.seqBPM = c.bpm;
        rig.params.seqGate = c.gate;
        rig.arp.press(60);
        // Three steps' worth of frames holds exactly three starts, because the first start comes
        // one step in.
        rig.run(c.step * 3);
        const auto starts = rig.notes.starts();
        const auto stops = rig.notes.stops();
        ASSERT_EQ(starts.size(), 3u) << c.rate << " " << c.bpm;
        ASSERT_GE(stops.size(), 2u);
        EXPECT_EQ(starts[0].frame, c.step - 1) << c.rate << " " << c.bpm; // a step's worth of counting first
        EXPECT_EQ(starts[1].frame - starts[0].frame, c.step) << c.rate << " " << c.bpm;
        EXPECT_EQ(stops[0].frame - starts[0].frame, c.held) << c.rate << " " << c.bpm << " " << c.gate;
    }
}

TEST(Arpeggiator, ReleasingTheKeysLetsTheNoteEndOnItsGateAndResetEndsItAtOnce)
{
    Rig rig(48000);
    rig.arp.press(60);
    rig.run(6000);
    ASSERT_EQ(rig.arp.sounding(), 60);
    rig.arp.release(60);
    // The note started on frame 5999 and, at this gate, lasts 3000 frames, so it is still sounding
    // through frame 8998 and stops on frame 8999.
    rig.run(2999);
    EXPECT_EQ(rig.arp.sounding(), 60);
    rig.run(1);
    EXPECT_EQ(rig.arp.sounding(), -1);
    EXPECT_EQ(rig.notes.starts().size(), 1u); // nothing more is played

    rig.arp.press(64);
    rig.run(6000);
    ASSERT_EQ(rig.arp.sounding(), 64);
    rig.arp.reset(rig.notes);
    EXPECT_EQ(rig.arp.sounding(), -1);
    EXPECT_TRUE(rig.arp.held().empty());
    EXPECT_EQ(rig.notes.stops().back().midi, 64);
}

} // namespace
