#include "dsp/SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "EngineTestSupport.h"
#include "dsp/Biquad.h"
#include "dsp/ScopeRing.h"

using q51::ScopeRing;
using q51::SynthEngine;
using q51::test::EngineRig;
using q51::test::Kind;
using q51::test::peak;

namespace
{

TEST(EngineDelay, LengthFollowsTimeWithinTheLine)
{
    struct Case
    {
        double rate;
        float time;
        std::int64_t line, samples;
    };
    const Case cases[] = {
        {48000, 1.0f, 48000, 33600}, // 700 ms
        {48000, 0.0f, 48000, 1440},  // 30 ms
        {8000, 1.0f, 8000, 5600},
        {8000, 2.0f, 8000, 7999}, // beyond the panel's range: held inside the line
        {4000, 0.5f, 4800, 1460},
        {48000, -1.0f, 48000, 64}, // never shorter than 64
    };
    for (const Case& c : cases)
    {
        EngineRig rig(c.rate);
        rig.engine.params.dlyTime = c.time;
        rig.run(1);
        EXPECT_EQ(rig.engine.delayLength(), c.line) << c.rate << " " << c.time;
        EXPECT_EQ(rig.engine.delay().samples(), c.samples) << c.rate << " " << c.time;
    }
}

TEST(EngineDelay, FeedbackAndLevelAreLimitedAndOffMeansSilent)
{
    EngineRig rig;
    rig.engine.params.dlyOn = 1;
    rig.engine.params.dlyFeedback = 2.0f;
    rig.engine.params.dlyLevel = 1.5f;
    rig.run(1);
    EXPECT_FLOAT_EQ(rig.engine.delay().feedback(), 0.88f);
    EXPECT_FLOAT_EQ(rig.engine.delay().wet(), 1.0f);
    rig.engine.params.dlyOn = 0;
    rig.run(16);
    EXPECT_EQ(rig.engine.delay().feedback(), 0.0f);
    EXPECT_EQ(rig.engine.delay().wet(), 0.0f);
}

TEST(EngineDelay, TurningItOffSilencesRepeatsAndOnReplaysThem)
{
    EngineRig rig;
    auto& p = rig.engine.params;
    p.chorus = 0;
    p.dlyOn = 1;
    p.dlyTime = 0.5f; // 365 ms
    p.dlyFeedback = 0.8f;
    p.dlyLevel = 1.0f;
    p.envA = 0.0f;
    p.envR = 0.0f;
    rig.send(Kind::noteOn, 60);
    rig.run(4800);
    rig.send(Kind::noteOff, 60);
    rig.run(9600); // the voice is gone; its repeats are not
    ASSERT_EQ(rig.activeCount(), 0);
    EXPECT_GT(rig.runPeak(19200), 0.01f);

    p.dlyOn = 0;
    rig.run(16);
    EXPECT_LT(rig.runPeak(9600), 1e-4f);

    p.dlyOn = 1;
    EXPECT_GT(rig.runPeak(38400), 0.01f);
}

TEST(EngineChorus, OffBypassesAndOnWidens)
{
    for (int chorus : {0, 2})
    {
        EngineRig rig;
        rig.engine.params.chorus = chorus;
        rig.send(Kind::noteOn, 60);
        rig.send(Kind::noteOn, 67);
        bool differ = false;
        rig.runEach(24000, [&](std::int64_t, float l, float r) { differ = differ || l != r; });
        EXPECT_EQ(differ, chorus != 0) << "chorus " << chorus;
    }
}

TEST(EngineChorus, ModesAndVoicingsPickTheirSettings)
{
    struct Case
    {
        int chorus, voicing;
        float rate, depth, wet;
    };
    const Case cases[] = {
        {1, 0, 0.513f, 0.0018f, 0.5f},   {2, 0, 0.863f, 0.0028f, 0.5f},    {3, 0, 1.15f, 0.0036f, 0.55f},
        {3, 1, 0.828f, 0.00522f, 0.55f}, {1, 1, 0.36936f, 0.00261f, 0.5f}, {0, 1, 0.5f, 0.0f, 0.0f},
        {7, 0, 0.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        EngineRig rig;
        rig.engine.params.chorus = c.chorus;
        rig.engine.params.chorusVoice = c.voicing;
        rig.run(1);
        const auto& k = rig.engine.chorus().current();
        EXPECT_FLOAT_EQ(k.rate, c.rate) << c.chorus << "/" << c.voicing;
        EXPECT_FLOAT_EQ(k.depth, c.depth) << c.chorus << "/" << c.voicing;
        EXPECT_FLOAT_EQ(k.wet, c.wet) << c.chorus << "/" << c.voicing;
    }
}

TEST(EngineOutput, LoudestChordStaysInsideTheSoftClip)
{
    EngineRig rig;
    auto& p = rig.engine.params;
    p.vcaLevel = 1.0f;
    p.vcfFreq = 1.0f;
    p.vcfRes = 1.0f;
    p.vcfDrive = 1.0f;
    p.dcoSpread = 1.0f;
    p.dcoSub = 1.0f;
    p.dcoNoise = 1.0f;
    p.dlyOn = 1;
    p.dlyFeedback = 1.0f;
    p.dlyLevel = 1.0f;
    p.hpf = 0;
    p.chorus = 3;
    for (int n : {36, 43, 48, 55})
        rig.send(Kind::noteOn, n);
    float loudest = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        rig.run(960);
        ASSERT_TRUE(q51::test::allFinite(rig.left) && q51::test::allFinite(rig.right));
        loudest = std::max({loudest, peak(rig.left), peak(rig.right)});
    }
    EXPECT_LE(loudest, 1.0f);
    EXPECT_GT(loudest, 0.5f);
}

TEST(EngineOutput, MasterLevelFollowsVolumeAndLevel)
{
    EngineRig rig;
    rig.engine.params.masterVol = 0.5f;
    rig.engine.params.vcaLevel = 1.0f;
    rig.run(1);
    EXPECT_FLOAT_EQ(rig.engine.output().level(), 0.25f);
}

TEST(EngineRenderCall, NullChannelsLeaveEverythingForLater)
{
    EngineRig rig;
    rig.post(Kind::noteOn, 60);
    std::vector<float> out(64, 7.0f);
    rig.engine.render(out.data(), nullptr, 64);
    rig.engine.render(nullptr, out.data(), 64);
    EXPECT_EQ(rig.activeCount(), 0);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(rig.engine.scope().head(), 0);
    rig.run(64);
    EXPECT_GE(rig.gatedVoice(60), 0);
}

TEST(EngineRenderCall, ZeroFramesDrainsButRendersNothing)
{
    EngineRig rig;
    rig.post(Kind::noteOn, 60);
    rig.drain();
    EXPECT_GE(rig.gatedVoice(60), 0);
    EXPECT_EQ(rig.engine.voice(rig.gatedVoice(60)).env.level, 0.0f);
    EXPECT_EQ(rig.engine.scope().head(), 0);
    rig.run(100);
    EXPECT_EQ(rig.engine.scope().head(), 100);
}

TEST(EngineRenderCall, ScopeHoldsTheLeftOutput)
{
    EngineRig rig;
    rig.send(Kind::noteOn, 60);
    rig.run(3000, 3000);
    std::vector<float> snap(512);
    rig.engine.scopeSnapshot(snap);
    for (std::size_t i = 0; i < snap.size(); ++i)
        EXPECT_EQ(snap[i], rig.left[3000 - 512 + i]);
}

TEST(ScopeRingTest, SnapshotIsOldestFirstAcrossTheWrap)
{
    ScopeRing ring;
    std::vector<float> block(1500);
    for (int round = 0; round < 2; ++round)
    {
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<float>(round * 1500 + static_cast<int>(i));
        ring.write(block.data(), static_cast<int>(block.size()));
    }
    EXPECT_EQ(ring.head(), 3000);
    std::vector<float> last(4);
    ring.snapshot(last);
    EXPECT_EQ(last, (std::vector<float>{2996, 2997, 2998, 2999}));
    std::vector<float> all(5000, -1.0f); // larger than the ring: only 2048 filled
    ring.snapshot(all);
    EXPECT_EQ(all[0], 3000.0f - 2048.0f);
    EXPECT_EQ(all[2047], 2999.0f);
    EXPECT_EQ(all[2048], -1.0f);
    ring.snapshot({}); // nothing to fill
    ring.write(block.data(), 0);
    EXPECT_EQ(ring.head(), 3000);
}

// ---- Shelf and high-pass -------------------------------------------------------------------

float gainAt(q51::Biquad q, float hz, float sr)
{
    float energyIn = 0.0f, energyOut = 0.0f;
    for (int i = 0; i < 48000; ++i)
    {
        const float x = std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / sr);
        const float y = q.process(x);
        if (i >= 24000)
        {
            energyIn += x * x;
            energyOut += y * y;
        }
    }
    return std::sqrt(energyOut / energyIn);
}

TEST(EngineFilters, ShelfAtZeroDecibelsPassesUnchanged)
{
    q51::Biquad q;
    q51::shelfCoefficients(q, 130.0f, 0.0f, 48000.0f);
    for (int i = 0; i < 100; ++i)
    {
        const float x = std::sin(static_cast<float>(i) * 0.37f);
        EXPECT_NEAR(q.process(x), x, 1e-4f);
    }
}

TEST(EngineFilters, ShelfLiftsBassAndHighPassCutsIt)
{
    q51::Biquad shelf;
    q51::shelfCoefficients(shelf, 130.0f, 5.0f, 48000.0f);
    EXPECT_NEAR(gainAt(shelf, 20.0f, 48000.0f), std::pow(10.0f, 5.0f / 20.0f), 0.05f);
    EXPECT_NEAR(gainAt(shelf, 5000.0f, 48000.0f), 1.0f, 0.02f);

    q51::Biquad hp;
    q51::highPassCoefficients(hp, 520.0f, 48000.0f);
    EXPECT_LT(gainAt(hp, 50.0f, 48000.0f), 0.02f);
    EXPECT_NEAR(gainAt(hp, 8000.0f, 48000.0f), 1.0f, 0.02f);
}

TEST(EngineFilters, BassPositionAddsTheShelfWithoutClearingTheHighPass)
{
    // Same input through positions 1 then 0: the output must stay continuous (no state reset) and
    // become louder in the bass.
    EngineRig rig;
    auto& p = rig.engine.params;
    p.chorus = 0;
    p.vcfFreq = 0.3f;
    p.vcaLevel = 0.3f;
    rig.send(Kind::noteOn, 36);
    rig.run(24000);
    const float before = rig.runPeak(4800);
    p.hpf = 0;
    rig.run(19200);
    EXPECT_GT(rig.runPeak(4800), before * 1.2f);
}

TEST(EngineSampleRate, ChangingTheRateReplacesTheDelayLinesOnlyWhenTheirLengthChanges)
{
    EngineRig rig;
    EXPECT_EQ(rig.engine.delayLength(), 48000);
    rig.engine.setSampleRate(44100.0);
    EXPECT_EQ(rig.engine.delayLength(), 44100);
    rig.engine.setSampleRate(2000.0);
    EXPECT_EQ(rig.engine.delayLength(), 4800);
    rig.engine.setSampleRate(0.0); // not a rate: ignored
    rig.engine.setSampleRate(std::nan(""));
    EXPECT_FLOAT_EQ(rig.engine.sampleRate(), 2000.0f);
}

} // namespace
