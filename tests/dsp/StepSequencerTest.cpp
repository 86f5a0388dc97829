#include "dsp/StepSequencer.h"

#include <gtest/gtest.h>

#include <vector>

#include "NoteRecorder.h"

using q51::StepSequencer;
using q51::test::NoteRecorder;

namespace
{

struct Rig
{
    q51::EngineParams params;
    q51::HostSync host;
    StepSequencer seq{params};
    NoteRecorder notes;

    Rig()
    {
        seq.prepare(48000.0f);
        for (std::size_t i = 0; i < params.seqNotes.size(); ++i)
            params.seqNotes[i] = 60 + static_cast<int>(i);
        params.seqRun = 1;
    }
    void run(std::int64_t frames)
    {
        for (std::int64_t i = 0; i < frames; ++i, ++notes.frame)
            seq.run(notes, host);
    }
};

TEST(StepSequencer, ExternalStepsTimeTheGateByTheirSpacing)
{
    struct Case
    {
        const char* name;
        std::vector<std::int64_t> spacing; // samples before each external step
        std::int64_t gate;                 // of the last step's note
    };
    // A gate of 0.5 holds a note for (0.5 × 0.8 + 0.15) of the interval.
    const Case cases[] = {
        {"the spacing since the last step", {1000}, 550},
        {"too close: the last spacing", {1000, 100}, 550},
        {"too close with none before: the tempo's step", {100}, 3300},
        {"481 samples are a spacing", {481}, 264},
        {"480 are not", {480}, 3300},
    };
    for (const Case& c : cases)
    {
        Rig rig;
        rig.params.extSync = 1;
        rig.run(1); // starts running
        for (const std::int64_t s : c.spacing)
        {
            rig.run(s - 1);
            rig.seq.externalStep(rig.notes);
        }
        const std::int64_t started = rig.notes.frame;
        rig.run(10000);
        const auto stops = rig.notes.stops();
        ASSERT_FALSE(stops.empty()) << c.name;
        EXPECT_EQ(stops.back().frame - started + 1, c.gate) << c.name;
        EXPECT_EQ(rig.seq.step(), static_cast<std::int64_t>(c.spacing.size()) - 1) << c.name;
    }
}

TEST(StepSequencer, ExternalStepsAreIgnoredWithoutExternalSync)
{
    Rig rig;
    rig.run(10);
    const std::int64_t step = rig.seq.step();
    rig.seq.externalStep(rig.notes);
    EXPECT_EQ(rig.seq.step(), step);
    rig.seq.externalStop();
    EXPECT_EQ(rig.seq.step(), -1);
}

TEST(StepSequencer, SmallHostCorrectionsMoveTheNextStepAndOthersWait)
{
    struct Case
    {
        std::int64_t played; // samples into the step when the correction comes
        double frac;         // where the host says the step is
        std::int64_t countdown;
    };
    // A step of 6000 samples; left = ⌊6000 × (1 − frac)⌋.
    const Case cases[] = {
        {3000, 0.5, 3000},  // on time
        {2998, 0.5, 3002},  // 2 samples off: ignored
        {2990, 0.5, 3000},  // 10 off: corrected
        {2700, 0.5, 3000},  // 300 off: corrected
        {2500, 0.5, 3500},  // 500 off: waits for a jump
        {5940, 0.5, 60},    // the next step is too close to move
        {5900, 0.995, 100}, // the target is too close
    };
    for (const Case& c : cases)
    {
        Rig rig;
        rig.run(1 + c.played); // the first step, then `played` samples into it
        ASSERT_EQ(rig.seq.countdown(), 6000 - c.played);
        rig.seq.relocate(false, 3.0 + c.frac);
        EXPECT_EQ(rig.seq.countdown(), c.countdown) << c.played << " " << c.frac;
    }
}

} // namespace
