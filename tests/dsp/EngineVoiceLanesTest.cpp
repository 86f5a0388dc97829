/*
 * Checks that the choice of voice path never changes the sound. Five engines get the same sample
 * rate, drift seed, settings and scripted note events: scalar, lanes, automatic, and scalar and
 * lanes built for baseline instructions. They render in blocks of at most 37 frames. After each
 * block, every output sample of each engine is compared bit for bit with the scalar engine's, and
 * every voice's state in the scalar and lanes engines is compared field by field. Each case pairs
 * the heavy settings, plus changes of its own, with a step script.
 */
#include "dsp/SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "support/SynthEngineProbe.h"

using q51::SynthEngine;
using q51::test::Kind;
using VoicePath = SynthEngine::VoicePath;

namespace
{

// One step of a scripted performance: events to post, then frames to render.
struct Step
{
    // Note numbers to release and to start; offs are posted before ons in the same step.
    std::vector<int> on, off;
    int frames = 0;
};

// `rate` is the sample rate the case is rendered at. `setUp` changes the engine's settings after
// the rate and drift seed are set.
struct Case
{
    std::string name;
    double rate;
    std::function<void(SynthEngine&)> setUp;
    std::vector<Step> steps;
};

// The samples jump around in [−1, 1). For example, i = 1 gives 7919 % 2000 = 1919, so 0.919.
std::shared_ptr<const q51::SampleVoiceData> rampSample(int frames)
{
    std::vector<float> x(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>((i * 7919) % 2000) / 1000.0f - 1.0f;
    return std::make_shared<const q51::SampleVoiceData>(x, 44100.0, "ramp");
}

// The heavy settings turn on every oscillator source, spread, chorus, delay, resonance and a
// filter LFO, so most of the voice code runs in every case.
void heavy(SynthEngine& e)
{
    auto& p = e.params;
    p.sawOn = 1;
    p.pulseOn = 1;
    p.dcoSub = 0.5f;
    p.dcoNoise = 0.1f;
    p.dcoSpread = 0.6f;
    p.chorus = 3;
    p.dlyOn = 1;
    p.envA = 0.1f;
    p.envR = 0.2f;
    p.vcfRes = 0.4f;
    p.vcfLfo = 0.2f;
}

// A chord that steals a voice, releases and dies away, with the voices ending on different samples.
const std::vector<Step> chordAndRelease{
    {{48, 55}, {}, 3000},
    {{60, 64}, {}, 2000},
    {{67}, {48}, 4000},
    {{}, {55, 60, 64, 67}, 60000},
};

// Bit-for-bit: both paths run the same operations in the same order.
void expectSameVoice(const SynthEngine::Voice& a, const SynthEngine::Voice& b, const std::string& where)
{
    // Bit patterns are compared rather than values, so +0 and −0 count as different.
    const auto same = [](float x, float y)
    { return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y); };
    const auto sameD = [](double x, double y)
    { return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y); };
    EXPECT_EQ(a.active, b.active) << where;
    EXPECT_EQ(a.gate, b.gate) << where;
    EXPECT_TRUE(sameD(a.baseHz, b.baseHz)) << where;
    EXPECT_TRUE(sameD(a.phase, b.phase)) << where;
    EXPECT_TRUE(sameD(a.phaseSub, b.phaseSub)) << where;
    EXPECT_TRUE(sameD(a.phaseUp, b.phaseUp)) << where;
    EXPECT_TRUE(sameD(a.phaseDn, b.phaseDn)) << where;
    EXPECT_TRUE(sameD(a.smpPos, b.smpPos)) << where;
    EXPECT_EQ(a.env.stage, b.env.stage) << where;
    EXPECT_TRUE(same(a.env.level, b.env.level)) << where;
    EXPECT_TRUE(same(a.gateAmp, b.gateAmp)) << where;
    EXPECT_TRUE(same(a.f1.ic1, b.f1.ic1) && same(a.f1.ic2, b.f1.ic2)) << where;
    EXPECT_TRUE(same(a.f2.ic1, b.f2.ic1) && same(a.f2.ic2, b.f2.ic2)) << where;
    EXPECT_EQ(a.rng, b.rng) << where;
    EXPECT_EQ(a.gritAcc, b.gritAcc) << where;
    EXPECT_TRUE(same(a.gritVal, b.gritVal)) << where;
    EXPECT_TRUE(same(a.wowCents, b.wowCents) && same(a.wandCur, b.wandCur)) << where;
}

// The four-lane voices match the scalar reference sample for sample and field for field, whatever
// the sources, modulation and amplifier mode, while voices start, are stolen, end and lie idle.
TEST(EngineVoiceLanes, MatchTheScalarReferenceExactly)
{
    // At 30000 frames, the sample outlasts the short loop and lets the one-shot case run off its
    // end.
    const auto sample = rampSample(30000);
    const std::vector<Case> cases{
        {"fat saw, pulse, sub and noise", 48000.0, heavy, chordAndRelease},
        {"saw only, no fat", 48000.0,
         [](SynthEngine& e)
         {
             heavy(e);
             e.params.pulseOn = 0;
             e.params.dcoSub = 0.0f;
             e.params.dcoSpread = 0.0f;
         },
         chordAndRelease},
        {"pulse only, width from the envelope", 44100.0,
         [](SynthEngine& e)
         {
             heavy(e);
             e.params.sawOn = 0;
             e.params.pwmSrc = 2;
             e.params.dcoPwm = 1.0f;
         },
         chordAndRelease},
        {"manual width, drive, inverted filter envelope", 48000.0,
         [](SynthEngine& e)
         {
             heavy(e);
             e.params.pwmSrc = 1;
             e.params.dcoPwm = 0.9f;
             e.params.vcfDrive = 0.8f;
             e.params.vcfPol = 1;
             e.params.vcfRes = 1.0f;
         },
         chordAndRelease},
        {"gate amplifier, pitch LFO, tilt on pitch", 48000.0,
         [](SynthEngine& e)
         {
             heavy(e);
             e.params.vcaMode = 1;
             e.params.dcoLfo = 0.8f;
             e.params.lfoRate = 0.9f;
             e.params.lfoDelay = 0.0f;
             e.params.tiltAmt = 1.0f;
             e.params.tiltDest = 1;
             e.params.tiltValue = 0.6f;
         },
         chordAndRelease},
        {"glide in solo play",
         48000.0,
         [](SynthEngine& e)
         {
             heavy(e);
             e.params.glide = 0.5f;
             e.params.solo = 1;
         },
         {{{48}, {}, 3000}, {{60}, {}, 3000}, {{}, {60}, 3000}, {{}, {48}, 50000}}},
        {"increments of more than a cycle",
         8000.0,
         [](SynthEngine& e)
         {
             heavy(e);
             e.params.dcoRange = 2;
             e.params.tiltAmt = 1.0f;
             e.params.tiltDest = 1;
             e.params.tiltValue = 1.0f;
         },
         {{{120, 127}, {}, 2000}, {{}, {120, 127}, 20000}}},
        {"looping sample with wow, wander and grit", 44100.0,
         [&sample](SynthEngine& e)
         {
             heavy(e);
             e.stageSample(sample);
             e.params.smpOn = 1;
             e.params.smpWow = 0.6f;
             e.params.smpWander = 0.4f;
             e.params.smpGrit = 0.5f;
             // The loop spans 0.2 to 0.21 of 30000 frames, about 300 frames, wider than 256, so
             // the voices loop many times.
             e.params.smpLoopA = 0.2f;
             e.params.smpLoopB = 0.21f;
         },
         chordAndRelease},
        {"one-shot sample that runs out", 48000.0,
         [&sample](SynthEngine& e)
         {
             heavy(e);
             e.stageSample(sample);
             e.params.smpOn = 1;
             // This is a one-shot sample with the gate amplifier, so each voice ends by its
             // smoothed gate after the sample has run out.
             e.params.smpLoop = 0;
             e.params.vcaMode = 1;
         },
         chordAndRelease},
    };

    for (const Case& c : cases)
    {
        // The automatic path moves between the two as voices start and end; each path built for the
        // instructions every x86-64 has gives the bits of the one built for the widest this machine has.
        SynthEngine scalar, lanes, automatic, scalarBaseline, lanesBaseline;
        // Automatic is the default path, and this engine relies on it to switch between the two
        // paths as the voice count changes.
        ASSERT_EQ(automatic.voicePath(), VoicePath::automatic);
        scalar.setVoicePath(VoicePath::scalar);
        lanes.setVoicePath(VoicePath::lanes);
        scalarBaseline.setVoicePath(VoicePath::scalar);
        lanesBaseline.setVoicePath(VoicePath::lanes);
        scalarBaseline.setVoiceInstructions(SynthEngine::VoiceInstructions::baseline);
        lanesBaseline.setVoiceInstructions(SynthEngine::VoiceInstructions::baseline);
        const std::array<SynthEngine*, 5> engines{&scalar, &lanes, &automatic, &scalarBaseline,
                                                  &lanesBaseline};
        const std::array<std::string, 5> names{"scalar", "lanes", "automatic", "scalar, baseline",
                                               "lanes, baseline"};
        // The same drift seed and order of setup give every engine the same random state before
        // rendering starts.
        for (SynthEngine* e : engines)
        {
            e->setSampleRate(c.rate);
            e->seedDrift(51);
            c.setUp(*e);
        }
        std::array<std::vector<float>, 5> left, right;
        for (std::size_t k = 0; k < engines.size(); ++k)
        {
            // The buffers are sized for the largest block, 37 frames.
            left[k].resize(37);
            right[k].resize(37);
        }
        std::int64_t frame = 0;
        float loudest = 0.0f;
        for (const Step& step : c.steps)
        {
            // Each engine gets the same events in the same order before the step's frames are
            // rendered.
            for (SynthEngine* e : engines)
            {
                for (int n : step.off)
                    e->postEvent(Kind::noteOff, n);
                for (int n : step.on)
                    e->postEvent(Kind::noteOn, n, 0.8f);
            }
            // Odd block sizes, so that control ticks fall anywhere in a block.
            for (int done = 0; done < step.frames;)
            {
                // The last block of a step is shorter. For example, 3000 frames are 81 blocks of
                // 37 followed by one of 3.
                const int n = std::min(37, step.frames - done);
                for (std::size_t k = 0; k < engines.size(); ++k)
                    engines[k]->render(left[k].data(), right[k].data(), n);
                // Engine 0, the scalar engine, is the reference for the other four.
                for (std::size_t k = 1; k < engines.size(); ++k)
                    for (int i = 0; i < n; ++i)
                    {
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(left[0][i]),
                                  std::bit_cast<std::uint32_t>(left[k][i]))
                            << c.name << ", " << names[k] << ", frame " << frame + i;
                        ASSERT_EQ(std::bit_cast<std::uint32_t>(right[0][i]),
                                  std::bit_cast<std::uint32_t>(right[k][i]))
                            << c.name << ", " << names[k] << ", frame " << frame + i;
                    }
                // The level check uses the lanes engine's left channel, which has just matched the
                // reference.
                for (int i = 0; i < n; ++i)
                    loudest = std::max(loudest, std::abs(left[1][i]));
                done += n;
                frame += n;
                // Voice state is compared between the scalar and lanes engines only; the others
                // are checked through their output.
                for (int v = 0; v < SynthEngine::voiceCount; ++v)
                    expectSameVoice(
                        q51::SynthEngineProbe(scalar).voice(v), q51::SynthEngineProbe(lanes).voice(v),
                        c.name + " voice " + std::to_string(v) + " frame " + std::to_string(frame));
                // EXPECT failures in expectSameVoice do not stop the test, so this return ends it
                // at the first block with a difference.
                if (::testing::Test::HasFailure()) return;
            }
        }
        // The script sounded, and ends in silence: every voice has run its course on both paths.
        EXPECT_GT(loudest, 0.01f) << c.name;
        // Only the lanes engine is checked for silence, since its voice state has matched the
        // scalar engine's field for field.
        for (int v = 0; v < SynthEngine::voiceCount; ++v)
            EXPECT_FALSE(q51::SynthEngineProbe(lanes).voice(v).active) << c.name;
    }
}

} // namespace
