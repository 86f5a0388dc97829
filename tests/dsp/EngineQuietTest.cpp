// The quiet path: an engine with nothing sounding skips its silence in one move per block, and a
// note after it sounds exactly as if the silence had been rendered frame by frame.
#include "dsp/SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "EngineTestSupport.h"
#include "dsp/PhaseSkip.h"
#include "dsp/ScopeRing.h"

using q51::ScopeRing;
using q51::test::EngineRig;
using q51::test::Kind;

namespace
{

TEST(PhaseSkip, EqualsTheSameNumberOfSingleAdvances)
{
    struct Case
    {
        const char* what;
        double phase, step;
        std::int64_t frames;
    };
    const Case cases[] = {
        {"LFO at 2 Hz over ten seconds", 0.0, 2.0 / 48000.0, 480000},
        {"from deep in a low binade", 0x1p-20, 1.4142135623730951 / 44100.0, 100000},
        {"just below the wrap", 0.99999, 1e-4, 7},
        {"a step halfway between grid points", 0.3, 0x1.8p-54 + 0x1p-20, 5000},
        {"a step too small to move the phase", 0.75, 0x1p-60, 1000},
        {"no step", 0.25, 0.0, 1000},
        {"no frames", 0.5, 0.01, 0},
        {"large steps", 0.1, 0.37, 1001},
    };
    for (const Case& c : cases)
    {
        double single = c.phase;
        for (std::int64_t i = 0; i < c.frames; ++i)
            single = q51::advanceSlowPhase(single, c.step);
        EXPECT_EQ(q51::skipSlowPhase(c.phase, c.step, c.frames), single) << c.what;
    }
}

// A note after silence, with the silence rendered in blocks of `silentBlock`; the chorus, the LFO on
// the pulse width and a tilt still gliding towards its new value are all carried through it.
std::vector<float> noteAfterSilence(int silentBlock)
{
    EngineRig rig;
    rig.engine.seedDrift(7);
    auto& p = rig.engine.params;
    p.envR = 0.0f;
    p.lfoDelay = 0.0f;
    p.dcoPwm = 0.8f;
    p.chorus = 3;
    p.tiltAmt = 1.0f;
    p.tiltDest = 1;
    rig.send(Kind::noteOn, 57);
    rig.run(4000);
    rig.send(Kind::noteOff, 57);
    rig.run(20000, silentBlock); // the voice ends and the chorus line runs empty
    EXPECT_EQ(q51::test::peak(rig.left), 0.0f) << "silence is rendered as exact zeros";
    p.tiltValue = 1.0f;
    rig.run(701, silentBlock); // the tilt moves on through the silence
    rig.send(Kind::noteOn, 64);
    std::vector<float> out;
    for (int b = 0; b < 40; ++b)
    {
        rig.run(256);
        out.insert(out.end(), rig.left.begin(), rig.left.end());
        out.insert(out.end(), rig.right.begin(), rig.right.end());
    }
    return out;
}

TEST(EngineQuiet, ANoteAfterSilenceIsTheSameWhateverTheBlocksThroughTheSilence)
{
    const std::vector<float> frameByFrame = noteAfterSilence(1);
    EXPECT_GT(q51::test::peak(frameByFrame), 0.05f);
    for (int block : {16, 37, 256, 4096})
        EXPECT_EQ(noteAfterSilence(block), frameByFrame) << "silence in blocks of " << block;
}

TEST(EngineQuiet, TheScopeReadsTheSilenceAndTheHeadKeepsCounting)
{
    EngineRig rig;
    rig.engine.params.envR = 0.0f;
    rig.send(Kind::noteOn, 60);
    rig.run(3000);
    rig.send(Kind::noteOff, 60);
    rig.run(48000);
    const std::int64_t head = rig.engine.scope().head();
    rig.run(1000, 100);
    EXPECT_EQ(rig.engine.scope().head(), head + 1000);
    std::vector<float> snap(ScopeRing::size, 1.0f);
    rig.engine.scopeSnapshot(snap);
    EXPECT_EQ(q51::test::peak(snap), 0.0f);
}

TEST(ScopeRingTest, SilenceOverwritesOnlyTheOldestAndThenJustMovesTheHead)
{
    ScopeRing ring;
    std::vector<float> ones(ScopeRing::size, 1.0f);
    ring.write(ones.data(), static_cast<int>(ones.size()));
    ring.writeSilence(100);
    std::vector<float> snap(ScopeRing::size);
    ring.snapshot(snap);
    EXPECT_EQ(snap[ScopeRing::size - 101], 1.0f);
    EXPECT_EQ(snap[ScopeRing::size - 100], 0.0f);
    EXPECT_EQ(snap[ScopeRing::size - 1], 0.0f);

    ring.writeSilence(ScopeRing::size - 100 + 37); // every sample of the ring is now silence
    ring.snapshot(snap);
    EXPECT_EQ(q51::test::peak(snap), 0.0f);
    ring.writeSilence(5000);
    EXPECT_EQ(ring.head(), 2 * ScopeRing::size + 37 + 5000);

    // Sound after silence, then silence again: the sound's samples are overwritten in turn.
    ring.write(ones.data(), 10);
    ring.writeSilence(5);
    ring.snapshot(snap);
    EXPECT_EQ(snap[ScopeRing::size - 6], 1.0f);
    EXPECT_EQ(snap[ScopeRing::size - 5], 0.0f);
    ring.writeSilence(ScopeRing::size);
    ring.snapshot(snap);
    EXPECT_EQ(q51::test::peak(snap), 0.0f);
    ring.writeSilence(0);
    ring.writeSilence(-3);
    EXPECT_EQ(ring.head(), 2 * ScopeRing::size + 37 + 5000 + 10 + 5 + ScopeRing::size);
}

} // namespace
