#include "dsp/SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "dsp/FastMath.h"
#include "dsp/Lfo.h"
#include "dsp/SampleLoop.h"
#include "dsp/SoundMappings.h"
#include "dsp/VoiceCutoff.h"

using q51::SampleVoiceData;
using q51::SynthEngine;
using q51::test::EngineRig;
using q51::test::Kind;

namespace
{

float hzOf(int midi)
{
    return 440.0f * std::exp2((static_cast<float>(midi) - 69.0f) / 12.0f);
}

TEST(EngineVoices, FifthNoteStealsTheOldestVoiceAndKeepsItsState)
{
    EngineRig rig;
    for (int n : {60, 62, 64, 65})
    {
        rig.send(Kind::noteOn, n);
        rig.run(64);
    }
    const int oldest = rig.gatedVoice(60);
    ASSERT_GE(oldest, 0);
    const auto before = rig.probe().voice(oldest);
    EXPECT_GT(before.env.level, 0.0f);

    rig.send(Kind::noteOn, 67);
    const auto after = rig.probe().voice(oldest);
    EXPECT_EQ(after.midi, 67);
    EXPECT_EQ(after.env.stage, q51::EnvelopeStage::attack);
    EXPECT_FLOAT_EQ(after.env.level, before.env.level); // attack restarts from where it was
    EXPECT_DOUBLE_EQ(after.phase, before.phase);
    EXPECT_FLOAT_EQ(after.f1.ic2, before.f1.ic2);
    EXPECT_GT(after.order, before.order);
    for (int n : {62, 64, 65})
        EXPECT_GE(rig.gatedVoice(n), 0);
}

TEST(EngineVoices, NoteInItsReleaseTailReusesItsVoice)
{
    EngineRig rig;
    rig.send(Kind::noteOn, 60);
    rig.send(Kind::noteOn, 64);
    rig.run(2000);
    rig.send(Kind::noteOff, 60);
    rig.run(100);
    const int v = [&]
    {
        for (int i = 0; i < 4; ++i)
            if (rig.probe().voice(i).active && rig.probe().voice(i).midi == 60) return i;
        return -1;
    }();
    ASSERT_GE(v, 0);
    EXPECT_FALSE(rig.probe().voice(v).gate);
    rig.send(Kind::noteOn, 60);
    EXPECT_EQ(rig.gatedVoice(60), v);
    EXPECT_EQ(rig.activeCount(), 2);
}

TEST(EngineVoices, GlideStartsFromThePreviousNoteOnlyWhenOn)
{
    struct Case
    {
        float glide;
        float startHz;
    };
    const Case cases[] = {{0.0f, hzOf(72)}, {0.5f, hzOf(60)}};
    for (const Case& c : cases)
    {
        EngineRig rig;
        rig.engine.params.glide = c.glide;
        rig.send(Kind::noteOn, 60);
        rig.run(256);
        rig.send(Kind::noteOff, 60);
        rig.run(200000); // the first voice dies away
        rig.send(Kind::noteOn, 72);
        const int v = rig.gatedVoice(72);
        ASSERT_GE(v, 0);
        EXPECT_NEAR(rig.probe().voice(v).baseHz, c.startHz, 0.01f) << "glide " << c.glide;
        EXPECT_NEAR(rig.probe().voice(v).hzTarget, hzOf(72), 0.01f);
        if (c.glide > 0.0f)
        {
            rig.run(4800);
            const double mid = rig.probe().voice(v).baseHz;
            EXPECT_GT(mid, hzOf(60));
            EXPECT_LT(mid, hzOf(72));
        }
    }
}

// Each frame's phase step is 2^(cents / 1200) × the glided pitch, divided by the rate, with the
// offsets of that frame: the LFO's value moves on every frame, the tilt's offset at every control tick
// while the tilt is smoothed towards a new wheel value, and a glide moves the pitch on every frame.
// Two voices take the one-voice path, four the lanes. Rendered a frame at a time, each frame is
// checked; in passes of 16 and 13 frames (runs that start off the control tick, the one-voice LFO's
// four-frame lanes padded, the increments' pairs with one left over), each pass's end phase is checked
// against the frames worked out one by one from the pass's start. The tilt moves within a pass, so its
// rows run a frame at a time.
TEST(EngineVoices, PitchFollowsMovingOffsetsOnEveryFrame)
{
    struct Case
    {
        const char* name;
        int voices;
        float glide;
        float tilt;
        float lfoDepth;
        std::vector<int> passes;
    };
    const std::vector<int> anyPass{1, 16, 13};
    const Case cases[] = {{"tilt, two voices", 2, 0.0f, 0.8f, 0.0f, {1}},
                          {"tilt, four voices", 4, 0.0f, -0.6f, 0.0f, {1}},
                          {"glide, two voices", 2, 0.4f, 0.0f, 0.0f, anyPass},
                          {"glide and tilt, four voices", 4, 0.3f, 0.5f, 0.0f, {1}},
                          {"deep fast LFO, one voice", 1, 0.0f, 0.0f, 1.0f, anyPass},
                          {"deep fast LFO, four voices", 4, 0.0f, 0.0f, 1.0f, anyPass},
                          {"glide and LFO, two voices", 2, 0.4f, 0.0f, 0.7f, anyPass},
                          {"glide and LFO, four voices", 4, 0.3f, 0.0f, 0.7f, anyPass}};
    const int notes[] = {48, 55, 60, 64};
    constexpr double rate = 44100.0;
    for (const Case& c : cases)
        for (const int pass : c.passes)
        {
            const std::string where = std::string(c.name) + ", passes of " + std::to_string(pass);
            EngineRig rig(rate);
            auto& p = rig.engine.params;
            p.glide = c.glide;
            p.tiltDest = 1;
            p.tiltAmt = 1.0f;
            p.dcoLfo = c.lfoDepth;
            p.lfoRate = 1.0f; // 20 Hz
            p.lfoDelay = 0.0f;
            // With glide on, each note after the first glides from the one before.
            for (int n = 0; n < c.voices; ++n)
                rig.send(Kind::noteOn, notes[n]);
            p.tiltValue = c.tilt;
            rig.run(1); // the first tick sets the LFO's rate
            int checked = 0;
            for (int frame = 0; frame < 4000; frame += pass)
            {
                SynthEngine::Voice before[4];
                for (int v = 0; v < 4; ++v)
                    before[v] = rig.probe().voice(v);
                q51::Lfo lfo = rig.probe().lfo();
                rig.run(pass);
                const auto& controls = rig.probe().controls();
                float lfoValues[16];
                for (int j = 0; j < pass; ++j)
                    lfoValues[j] = lfo.next([] { return 1.0f; });
                for (int v = 0; v < 4; ++v)
                {
                    const SynthEngine::Voice now = rig.probe().voice(v);
                    if (!before[v].active || !now.active) continue;
                    double base = before[v].baseHz;
                    double phase = before[v].phase;
                    for (int j = 0; j < pass; ++j)
                    {
                        base += (static_cast<double>(now.hzTarget) - base) *
                                static_cast<double>(controls.glideCoef);
                        const float cents = controls.pitchLfoCents * lfoValues[j] + now.drift + now.wowCents +
                                            controls.tiltCents;
                        const auto ratio =
                            static_cast<float>(q51::exp2OfFloat(static_cast<double>(cents / 1200.0f)));
                        const float hz = ratio * static_cast<float>(base);
                        phase += static_cast<double>(hz) / rate;
                        if (phase >= 1.0) phase -= 1.0;
                    }
                    ASSERT_EQ(now.phase, phase) << where << ", frame " << frame << ", voice " << v;
                    ASSERT_EQ(static_cast<float>(now.baseHz), static_cast<float>(base))
                        << where << ", frame " << frame << ", voice " << v;
                    ++checked;
                }
            }
            EXPECT_EQ(checked, (4000 + pass - 1) / pass * c.voices) << where;
        }
}

// A glide arrives. A3 to A4 at each rate and glide setting, on a new voice that glides from the last
// note and by solo play's legato: the coefficient is 1 − e^(−1 / (glide² × 1.5 s × rate)) to a float's
// precision; after one time constant the pitch has covered 1 − 1/e of the way, after ten it sounds within
// 0.1 cent of the note, and once the float it sounds is the note's it holds the note's very pitch, which
// is what lets a held note take the render's steady path (no moving offsets, base at its target).
TEST(EngineVoices, GlideArrivesAtEveryRate)
{
    for (const double rate : {48000.0, 96000.0, 192000.0, 384000.0})
        for (const float glide : {0.25f, 0.5f, 0.75f, 1.0f})
            for (const bool solo : {false, true})
            {
                const std::string where = std::to_string(static_cast<int>(rate)) + " Hz, glide " +
                                          std::to_string(glide) + (solo ? ", solo legato" : ", new voice");
                EngineRig rig(rate);
                rig.engine.params.glide = glide;
                rig.engine.params.solo = solo ? 1 : 0;
                rig.send(Kind::noteOn, 57);
                rig.run(64);
                if (!solo) rig.send(Kind::noteOff, 57);
                rig.send(Kind::noteOn, 69);
                const int v = rig.gatedVoice(69);
                ASSERT_GE(v, 0) << where;
                const double from = rig.probe().voice(v).baseHz;
                const double to = rig.probe().voice(v).hzTarget;
                ASSERT_NEAR(from, 220.0, 0.01) << where;

                const double tau = static_cast<double>(glide) * glide * 1.5 * rate; // frames
                const double coef = -std::expm1(-1.0 / tau);
                EXPECT_NEAR(rig.probe().controls().glideCoef, coef, coef * 0x1p-24) << where;

                const auto framesOfTau = static_cast<std::int64_t>(std::llround(tau));
                rig.run(framesOfTau, 4096);
                const double covered = (static_cast<float>(rig.probe().voice(v).baseHz) - from) / (to - from);
                const double expected = -std::expm1(static_cast<double>(framesOfTau) * std::log1p(-coef));
                EXPECT_NEAR(covered, expected, 1.0e-5) << where;

                rig.run(9 * framesOfTau, 4096);
                const auto sounded = static_cast<float>(rig.probe().voice(v).baseHz);
                EXPECT_LT(std::abs(1200.0 * std::log2(sounded / to)), 0.1) << where;

                rig.run(8 * framesOfTau, 4096);
                EXPECT_EQ(rig.probe().voice(v).baseHz, to) << where;
            }
}

// A held note's filter coefficient follows its cut-off, which is worked out again only when what it
// comes from moves: never while the note sustains with nothing moving, once after the cut-off knob
// moves, and on every tick while the filter LFO sweeps it.
TEST(EngineVoices, AHeldNoteWorksOutItsCutOffOnlyWhenItsInputsMove)
{
    EngineRig rig;
    auto& p = rig.engine.params;
    const auto expectedG = [&]
    {
        const q51::Voice v = rig.probe().voice(0);
        const float base = q51::sound::cutoffHz(p.vcfFreq.load());
        const float octaves =
            q51::sound::envelopeOctaves(q51::sound::signedEnvelope(p.vcfEnv.load(), p.vcfPol.load()));
        return q51::cutoffCoefficient(q51::voiceCutoff(base, v.keyMult, v.env.level, octaves, 0.0f),
                                      48000.0f);
    };
    rig.probe().noteOn(57, 1.0f);
    rig.run(48000 * 10); // the envelope settles on its sustain level
    const auto settled = rig.probe().cutoffsWorkedOut();
    rig.run(48000);
    EXPECT_EQ(rig.probe().cutoffsWorkedOut(), settled);
    EXPECT_EQ(rig.probe().voice(0).g, expectedG());

    p.vcfFreq = 0.3f;
    rig.run(64, 64);
    EXPECT_EQ(rig.probe().cutoffsWorkedOut(), settled + 1);
    EXPECT_EQ(rig.probe().voice(0).g, expectedG());

    p.vcfLfo = 0.5f;
    rig.run(160, 32); // ten ticks
    EXPECT_EQ(rig.probe().cutoffsWorkedOut(), settled + 11);
}

TEST(EngineVoices, RangeSwitchScalesThePitch)
{
    const float factors[] = {0.5f, 1.0f, 2.0f, 2.0f}; // out-of-range positions play at the nearest
    for (int range = 0; range < 4; ++range)
    {
        EngineRig rig;
        rig.engine.params.dcoRange = range;
        rig.send(Kind::noteOn, 69);
        EXPECT_NEAR(rig.probe().voice(rig.gatedVoice(69)).hzTarget, 440.0f * factors[range], 0.01f);
    }
}

TEST(EngineVoices, LfoFadeInRestartsOnlyFromSilence)
{
    EngineRig rig;
    rig.engine.params.lfoDelay = 0.5f;
    rig.send(Kind::noteOn, 60);
    EXPECT_FLOAT_EQ(rig.probe().lfoAmp(), 0.0f);
    rig.run(60000); // fade-in of (0.5² × 4 + 0.02) s
    EXPECT_FLOAT_EQ(rig.probe().lfoAmp(), 1.0f);
    rig.send(Kind::noteOn, 64); // another voice sounds: no restart
    EXPECT_FLOAT_EQ(rig.probe().lfoAmp(), 1.0f);

    rig.engine.params.lfoDelay = 0.01f; // below 0.02: no fade at all
    rig.send(Kind::releaseAll);
    rig.run(400000);
    ASSERT_EQ(rig.activeCount(), 0);
    rig.send(Kind::noteOn, 67);
    EXPECT_FLOAT_EQ(rig.probe().lfoAmp(), 1.0f);
}

TEST(EngineVoices, EnvelopeRunsItsStagesAndEndsTheVoice)
{
    EngineRig rig;
    rig.engine.params.envA = 0.0f;
    rig.engine.params.envD = 0.1f;
    rig.engine.params.envS = 0.5f;
    rig.engine.params.envR = 0.1f;
    rig.send(Kind::noteOn, 60);
    const int v = rig.gatedVoice(60);
    EXPECT_EQ(rig.probe().voice(v).env.stage, q51::EnvelopeStage::attack);
    rig.run(2000); // 3 ms attack
    EXPECT_EQ(rig.probe().voice(v).env.stage, q51::EnvelopeStage::decay);
    rig.run(48000);
    EXPECT_NEAR(rig.probe().voice(v).env.level, 0.5f, 0.01f); // settled on sustain
    rig.send(Kind::noteOff, 60);
    EXPECT_EQ(rig.probe().voice(v).env.stage, q51::EnvelopeStage::release);
    EXPECT_TRUE(rig.probe().voice(v).active);
    rig.run(48000);
    EXPECT_EQ(rig.probe().voice(v).env.stage, q51::EnvelopeStage::idle);
    EXPECT_FALSE(rig.probe().voice(v).active);
    EXPECT_EQ(rig.probe().voice(v).env.level, 0.0f);
}

TEST(EngineVoices, GateModeHoldsTheVoiceByItsSmoothedGate)
{
    EngineRig rig;
    rig.engine.params.vcaMode = 1;
    rig.engine.params.envR = 1.0f; // a long release that gate mode does not wait for
    rig.send(Kind::noteOn, 60);
    rig.run(4800);
    const int v = rig.gatedVoice(60);
    EXPECT_NEAR(rig.probe().voice(v).gateAmp, 1.0f, 1e-3f);
    rig.send(Kind::noteOff, 60);
    rig.run(4800); // 0.996^n falls below 0.0004 after about 2000 samples
    EXPECT_FALSE(rig.probe().voice(v).active);
    EXPECT_EQ(rig.probe().voice(v).env.stage, q51::EnvelopeStage::release);
}

TEST(EngineVoices, SoloReturnsToTheHeldNoteWithoutANewAttack)
{
    EngineRig rig;
    rig.engine.params.solo = 1;
    rig.send(Kind::noteOn, 60);
    rig.run(2000);
    rig.send(Kind::noteOn, 64);
    const int v = rig.gatedVoice(64);
    ASSERT_GE(v, 0);
    EXPECT_EQ(rig.activeCount(), 1);
    rig.run(2000);
    const auto before = rig.probe().voice(v);

    rig.send(Kind::noteOff, 64);
    const auto back = rig.probe().voice(v);
    EXPECT_EQ(back.midi, 60);
    EXPECT_TRUE(back.gate);
    EXPECT_EQ(back.order, before.order); // same note start: no new attack
    EXPECT_EQ(back.env.stage, before.env.stage);
    EXPECT_NEAR(back.hzTarget, hzOf(60), 0.01f);

    rig.send(Kind::noteOff, 60);
    EXPECT_FALSE(rig.probe().voice(v).gate);
    EXPECT_TRUE(rig.probe().allocator().soloHeld().empty());
}

TEST(EngineVoices, SoloRemembersSixteenNotesAtMost)
{
    EngineRig rig;
    rig.engine.params.solo = 1;
    for (int n = 40; n < 60; ++n)
        rig.send(Kind::noteOn, n);
    rig.send(Kind::noteOn, 41); // pressed again: moves to the end
    ASSERT_EQ(rig.probe().allocator().soloHeld().size(), 16u);
    EXPECT_EQ(rig.probe().allocator().soloHeld().back(), 41);
    EXPECT_EQ(rig.activeCount(), 1);
}

TEST(EngineVoices, ArpeggiatorHoldsEachKeyOnceAndSixteenAtMost)
{
    EngineRig rig;
    rig.engine.params.arpOn = 1;
    rig.send(Kind::noteOn, 60);
    rig.send(Kind::noteOn, 60);
    EXPECT_EQ(rig.probe().arpeggiator().held().size(), 1u);
    for (int n = 61; n < 80; ++n)
        rig.send(Kind::noteOn, n);
    EXPECT_EQ(rig.probe().arpeggiator().held().size(), 16u);
    EXPECT_EQ(rig.probe().arpeggiator().held().back(), 75);
    rig.send(Kind::noteOff, 62);
    ASSERT_EQ(rig.probe().arpeggiator().held().size(), 15u);
    EXPECT_EQ(rig.probe().arpeggiator().held()[2], 63); // later entries shift down
    EXPECT_EQ(rig.activeCount(), 0);                    // held keys alone play nothing
}

// ---- Sample voice ---------------------------------------------------------------------------

std::shared_ptr<const SampleVoiceData> ramp(std::size_t frames, float value = 0.5f)
{
    return std::make_shared<const SampleVoiceData>(std::vector<float>(frames, value), 48000.0, "ramp");
}

TEST(SampleLoopRegion, NarrowLoopsAreWidenedTo256Frames)
{
    struct Case
    {
        std::int64_t n;
        float a, b;
        std::int64_t wantA, wantB;
    };
    const Case cases[] = {
        {10000, 0.5f, 0.5f, 5000, 5256},     // widened towards the end
        {10000, 0.99f, 1.0f, 9744, 10000},   // would pass the end: widened towards the start
        {10000, 0.6f, 0.2f, 6000, 6256},     // end before start
        {100, 0.0f, 1.0f, 0, 100},           // shorter than 256: the whole sample
        {10000, 0.125f, 0.875f, 1250, 8750}, // wide enough already
    };
    for (const Case& c : cases)
    {
        const auto loop = q51::sampleLoop(c.n, c.a, c.b, 0.0f, 0.0f, 48000.0);
        EXPECT_EQ(loop.a, c.wantA) << c.a << " " << c.b;
        EXPECT_EQ(loop.b, c.wantB) << c.a << " " << c.b;
        EXPECT_EQ(loop.xf, std::min<std::int64_t>((loop.b - loop.a) / 3, 2400));
        EXPECT_EQ(loop.length, loop.b - loop.a - loop.xf);
    }
}

TEST(SampleLoopRegion, WanderShiftsTheRegionWithoutLeavingTheSample)
{
    const auto up = q51::sampleLoop(10000, 0.5f, 0.875f, 1.0f, 1.0f, 48000.0);
    EXPECT_EQ(up.b, 10000);
    EXPECT_EQ(up.b - up.a, 3750);
    const auto down = q51::sampleLoop(10000, 0.125f, 0.5f, 1.0f, -1.0f, 48000.0);
    EXPECT_EQ(down.a, 0);
    EXPECT_EQ(down.b - down.a, 3750);
    const auto small = q51::sampleLoop(10000, 0.25f, 0.5f, 0.5f, 0.5f, 48000.0); // 1250 frames later
    EXPECT_EQ(small.a, 3750);
    EXPECT_EQ(small.b, 6250);
}

TEST(EngineSampleVoice, LoopingKeepsTheReadPositionInsideTheLoop)
{
    EngineRig rig;
    rig.engine.stageSample(ramp(10000));
    rig.engine.params.smpOn = 1;
    rig.engine.params.smpLoopA = 0.5f;
    rig.engine.params.smpLoopB = 0.5f; // widened to 5000…5256
    rig.engine.params.smpRootHz = 261.63f;
    rig.send(Kind::noteOn, 96); // fast: many passes through the loop
    const int v = rig.gatedVoice(96);
    double lowest = 1e9, highest = 0.0;
    rig.runEach(48000,
                [&](std::int64_t i, float, float)
                {
                    const double pos = rig.probe().voice(v).smpPos;
                    if (i > 20000)
                    {
                        lowest = std::min(lowest, pos);
                        highest = std::max(highest, pos);
                    }
                });
    EXPECT_GE(lowest, 5000.0);
    EXPECT_LT(highest, 5256.0);
}

TEST(EngineSampleVoice, NonLoopingSampleFallsSilentButTheVoiceLivesOn)
{
    EngineRig rig;
    rig.engine.stageSample(ramp(1000));
    rig.engine.params.smpOn = 1;
    rig.engine.params.smpLoop = 0;
    rig.engine.params.dcoSub = 0.0f;
    rig.engine.params.chorus = 0;
    rig.send(Kind::noteOn, 60);
    rig.run(4800);
    const int v = rig.gatedVoice(60);
    EXPECT_TRUE(rig.probe().voice(v).active);
    EXPECT_GE(rig.probe().voice(v).smpPos, 1000.0);
    rig.run(48000); // the filter's memory dies away too
    EXPECT_LT(q51::test::peak(rig.left), 1e-6f);
}

TEST(EngineSampleVoice, SixtyFourFramesOrFewerPlayTheOscillators)
{
    for (std::size_t frames : {64u, 65u})
    {
        EngineRig rig;
        rig.engine.stageSample(ramp(frames));
        rig.engine.params.smpOn = 1;
        rig.send(Kind::noteOn, 60);
        rig.run(480);
        const auto x = rig.probe().voice(rig.gatedVoice(60));
        if (frames == 64)
        {
            EXPECT_EQ(x.smpPos, 0.0);
            EXPECT_GT(x.phase, 0.0);
        }
        else
            EXPECT_GT(x.smpPos, 0.0);
    }
}

} // namespace
