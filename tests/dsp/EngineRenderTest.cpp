/*
 * Tests the engine's output stages and its render call. These are the delay's length, feedback and
 * level, the chorus's taps and modes, and the soft-clipped output level. Further cases cover the
 * scope ring, the bass shelf and high-pass filters, and sample-rate changes. Most tests drive a
 * full engine through EngineRig and read its state through probe(). The chorus and filter tests
 * also run q51::Chorus and q51::Biquad alone on synthetic input, and traceTaps and gainAt turn
 * those outputs into measured delays, echo levels and gains.
 */
#include "dsp/SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "dsp/Biquad.h"
#include "dsp/Chorus.h"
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
        // rate and time go in; line is the expected delay-line length and samples the expected
        // delay in samples.
        double rate;
        float time;
        std::int64_t line, samples;
    };
    // At 4000 Hz the line is 4800 samples, longer than the rate, while 0.5 still gives 365 ms,
    // 1460 samples; the held case at 8000 Hz stops at line − 1, 7999.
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
        // One rendered frame is enough for the delay to pick up the new time.
        rig.run(1);
        EXPECT_EQ(rig.probe().delayLength(), c.line) << c.rate << " " << c.time;
        EXPECT_EQ(rig.probe().delay().samples(), c.samples) << c.rate << " " << c.time;
    }
}

TEST(EngineDelay, FeedbackAndLevelAreLimitedAndOffMeansSilent)
{
    EngineRig rig;
    rig.engine.params.dlyOn = 1;
    // Feedback 2.0 is limited to 0.88 and level 1.5 to 1.0; with the delay off, both read 0 after
    // a 16-frame block.
    rig.engine.params.dlyFeedback = 2.0f;
    rig.engine.params.dlyLevel = 1.5f;
    rig.run(1);
    EXPECT_FLOAT_EQ(rig.probe().delay().feedback(), 0.88f);
    EXPECT_FLOAT_EQ(rig.probe().delay().wet(), 1.0f);
    rig.engine.params.dlyOn = 0;
    rig.run(16);
    EXPECT_EQ(rig.probe().delay().feedback(), 0.0f);
    EXPECT_EQ(rig.probe().delay().wet(), 0.0f);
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
    // 19200 frames after the voice has ended, its repeats still peak above 0.01.
    EXPECT_GT(rig.runPeak(19200), 0.01f);

    // Switching off silences the repeats within 16 frames; switching back on brings them back
    // above 0.01, so the line keeps its contents while off.
    p.dlyOn = 0;
    rig.run(16);
    EXPECT_LT(rig.runPeak(9600), 1e-4f);

    p.dlyOn = 1;
    EXPECT_GT(rig.runPeak(38400), 0.01f);
}

TEST(EngineChorus, OffBypassesAndOnWidens)
{
    // For a two-note chord, chorus 0 leaves both channels identical throughout 24000 frames, while
    // chorus 2 must make them differ somewhere.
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

// Where the chorus's taps sit over time, measured from its output: impulses every 2048 samples, and
// for each the centroid of the echo on each side (its delay in samples) and the echo's total level.
struct TapTrace
{
    // One entry per impulse: the centroid in samples of the echo on each channel.
    std::vector<double> leftDelay, rightDelay;
    double wet = 0.0; // mean level of an echo
};

TapTrace traceTaps(const q51::Chorus::Setting& setting, float rate, double seconds)
{
    // The chorus runs alone here, with no engine around it.
    q51::Chorus chorus;
    chorus.set(setting, rate);
    constexpr int spacing = 2048; // longer than the longest echo
    // seconds × rate frames, with an impulse at every 2048th sample.
    const auto frames = static_cast<int>(seconds * rate);
    std::vector<float> in(static_cast<std::size_t>(frames)), left(in.size()), right(in.size());
    for (std::size_t i = 0; i < in.size(); i += spacing)
        in[i] = 1.0f;
    // The input is processed in runs of at most Chorus::maxRun frames.
    for (int i = 0; i < frames; i += q51::Chorus::maxRun)
    {
        const int n = std::min(q51::Chorus::maxRun, frames - i);
        chorus.process(in.data() + i, left.data() + i, right.data() + i, n);
    }
    TapTrace t;
    int echoes = 0;
    // Only impulses with a full 2048-sample window after them are measured.
    for (int start = 0; start + spacing <= frames; start += spacing)
    {
        const auto centroid = [&](const std::vector<float>& out, double& level)
        {
            double sum = 0.0, weighted = 0.0;
            // k starts at 1, so the impulse's own sample is left out and only the echo counts; sum
            // is the echo's total level and weighted / sum its centroid.
            for (int k = 1; k < spacing; ++k)
            {
                sum += out[static_cast<std::size_t>(start + k)];
                weighted += k * out[static_cast<std::size_t>(start + k)];
            }
            level += sum;
            return weighted / sum;
        };
        t.leftDelay.push_back(centroid(left, t.wet));
        t.rightDelay.push_back(centroid(right, t.wet));
        echoes += 2;
    }
    // wet becomes the mean level over every echo on both channels, two per impulse.
    t.wet /= echoes;
    return t;
}

TEST(EngineChorus, TapsSwayOppositeWaysAroundTheirCentresAtTheModesRateAndDepth)
{
    struct Case
    {
        int mode, voicing;
        double hz, depthMs, wet;
    };
    // The modes of the two voicings: LFO rate, sway either side of 12 and 15.5 ms, echo level.
    const Case cases[] = {
        {1, 0, 0.513, 1.8, 0.5},    {2, 0, 0.863, 2.8, 0.5},    {3, 0, 1.15, 3.6, 0.55},
        {1, 1, 0.36936, 2.61, 0.5}, {2, 1, 0.62136, 4.06, 0.5}, {3, 1, 0.828, 5.22, 0.55},
    };
    // At 48 kHz the 12 ms and 15.5 ms centres are 576 and 744 samples; mode 1 of voicing 0 sways
    // 1.8 ms, 86.4 samples each way, and at 0.513 Hz three periods take about 5.85 s.
    constexpr float rate = 48000.0f;
    for (const Case& c : cases)
    {
        const auto t = traceTaps(q51::Chorus::setting(c.mode, c.voicing), rate, 3.0 / c.hz);
        const auto [lMin, lMax] = std::minmax_element(t.leftDelay.begin(), t.leftDelay.end());
        const auto [rMin, rMax] = std::minmax_element(t.rightDelay.begin(), t.rightDelay.end());
        const double swing = c.depthMs * 1e-3 * rate;
        const std::string what = std::to_string(c.mode) + "/" + std::to_string(c.voicing);
        EXPECT_NEAR((*lMin + *lMax) / 2, 0.012 * rate, 2.0) << what;
        EXPECT_NEAR((*rMin + *rMax) / 2, 0.0155 * rate, 2.0) << what;
        // Half the distance between the extremes must match the swing to within 2% plus one
        // sample.
        EXPECT_NEAR((*lMax - *lMin) / 2, swing, 0.02 * swing + 1.0) << what;
        EXPECT_NEAR((*rMax - *rMin) / 2, swing, 0.02 * swing + 1.0) << what;
        EXPECT_NEAR(t.wet, c.wet, 2e-3) << what;
        // Opposite ways: the two delays sum to the sum of the centres (a sway the same way would move
        // the sum by twice the swing), give or take how far the sway moves between the two echoes.
        const double apart = 0.0035 + 2.0 * c.depthMs * 1e-3; // seconds, at most
        // drift is the sway's fastest change, 2π × hz × swing samples per second, times the
        // largest gap between the two echoes, with 30% margin plus half a sample; for mode 3 of
        // voicing 0 this is 2π × 1.15 × 172.8 × 0.0107 × 1.3 + 0.5, about 17.9 samples.
        const double drift = 2.0 * std::numbers::pi * c.hz * swing * apart * 1.3 + 0.5;
        // 0.0275 × 48000 is 1320 samples, the two centres added.
        for (std::size_t i = 0; i < t.leftDelay.size(); ++i)
            ASSERT_NEAR(t.leftDelay[i] + t.rightDelay[i], 0.0275 * rate, drift) << what;
        // Three LFO cycles: the left delay peaks once a period.
        std::vector<std::size_t> peaks;
        // A peak is a local maximum in the top tenth of the left delay's range; the first two must
        // be one LFO period apart, within 2% plus one impulse spacing of 2048 samples, about 43
        // ms.
        for (std::size_t i = 1; i + 1 < t.leftDelay.size(); ++i)
            if (t.leftDelay[i] > t.leftDelay[i - 1] && t.leftDelay[i] >= t.leftDelay[i + 1] &&
                t.leftDelay[i] > *lMax - 0.1 * (*lMax - *lMin))
                peaks.push_back(i);
        ASSERT_GE(peaks.size(), 2u) << what;
        EXPECT_NEAR((peaks[1] - peaks[0]) * 2048.0 / rate, 1.0 / c.hz, 0.02 / c.hz + 2048.0 / rate) << what;
    }
}

TEST(EngineChorus, OtherModesPassTheSignalToBothSides)
{
    for (int mode : {0, 4, -1, 7})
    {
        // Modes outside 1 to 3 leave no echo after the impulse, so the measured wet level is
        // exactly 0.
        const auto t = traceTaps(q51::Chorus::setting(mode, 0), 48000.0f, 0.1);
        EXPECT_EQ(t.wet, 0.0) << mode;
    }
}

TEST(EngineChorus, TheSwitchAndVoicingChooseTheMode)
{
    for (int mode : {0, 1, 2, 3})
        for (int voicing : {0, 1})
        {
            EngineRig rig;
            rig.engine.params.chorus = mode;
            rig.engine.params.chorusVoice = voicing;
            // One rendered frame makes the engine take in the switch and voicing; its chorus must
            // then hold exactly what Chorus::setting gives for that pair.
            rig.run(1);
            const auto& s = rig.probe().chorus().current();
            const auto want = q51::Chorus::setting(mode, voicing);
            EXPECT_EQ(s.rate, want.rate);
            EXPECT_EQ(s.depth, want.depth);
            EXPECT_EQ(s.wet, want.wet);
        }
}

TEST(EngineOutput, LoudestChordStaysInsideTheSoftClip)
{
    EngineRig rig;
    auto& p = rig.engine.params;
    // The levels, filter, drive, spread, sub, noise, delay feedback and chorus are all at their
    // highest for a low four-note chord over 96000 frames; the peak must stay at or below 1.0 yet
    // pass 0.5.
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

TEST(EngineOutput, LevelFollowsTheVolumeSquaredAndTheSoundsLevel)
{
    // A quiet note (the soft clip is all but linear there), rendered at settings whose output levels
    // relate by the volume squared and by 0.88 × level + 0.12.
    const auto rms = [](float volume, float level)
    {
        EngineRig rig;
        // A fixed drift seed and the chorus off make every call render the same note, so the
        // ratios depend only on volume and level.
        rig.engine.seedDrift(5);
        auto& p = rig.engine.params;
        p.chorus = 0;
        p.masterVol = volume;
        p.vcaLevel = level;
        // Velocity 0.1 keeps the note quiet; 9600 frames pass before the single 4800-frame block
        // that is measured.
        rig.send(Kind::noteOn, 60, 0.1f);
        rig.run(9600);
        double sum = 0.0;
        rig.run(4800, 4800);
        for (float x : rig.left)
            sum += static_cast<double>(x) * x;
        return std::sqrt(sum / static_cast<double>(rig.left.size()));
    };
    const double full = rms(1.0f, 1.0f);
    ASSERT_GT(full, 1e-3);
    // Volume 0.5 gives 0.5² = 0.25; level 0 still leaves 0.12; volume 0.8 with level 0.5 gives
    // 0.64 × (0.88 × 0.5 + 0.12) = 0.64 × 0.56.
    EXPECT_NEAR(rms(0.5f, 1.0f) / full, 0.25, 0.002);
    EXPECT_NEAR(rms(1.0f, 0.0f) / full, 0.12, 0.002);
    EXPECT_NEAR(rms(0.8f, 0.5f) / full, 0.64 * 0.56, 0.003);
    // Volume 0 must give exact silence.
    EXPECT_EQ(rms(0.0f, 1.0f), 0.0);
}

TEST(EngineRenderCall, NullChannelsLeaveEverythingForLater)
{
    EngineRig rig;
    rig.post(Kind::noteOn, 60);
    std::vector<float> out(64, 7.0f);
    // A render with either channel null does nothing: the note stays queued, the buffer keeps its
    // 7.0 and the scope head stays at 0, until a full render takes the note in.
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
    // Taking the note in leaves its envelope at 0 and the scope head unmoved; 100 rendered frames
    // then move the head by 100.
    rig.drain();
    EXPECT_GE(rig.gatedVoice(60), 0);
    EXPECT_EQ(rig.probe().voice(rig.gatedVoice(60)).env.level, 0.0f);
    EXPECT_EQ(rig.engine.scope().head(), 0);
    rig.run(100);
    EXPECT_EQ(rig.engine.scope().head(), 100);
}

TEST(EngineRenderCall, ScopeHoldsTheLeftOutput)
{
    EngineRig rig;
    rig.send(Kind::noteOn, 60);
    // One 3000-frame block; the last 512 scope samples must equal the last 512 left samples.
    rig.run(3000, 3000);
    std::vector<float> snap(512);
    rig.engine.scopeSnapshot(snap);
    for (std::size_t i = 0; i < snap.size(); ++i)
        EXPECT_EQ(snap[i], rig.left[3000 - 512 + i]);
}

TEST(ScopeRingTest, SnapshotIsOldestFirstAcrossTheWrap)
{
    // The ring holds 2048 samples: after 3000 writes the oldest kept is 952 and the newest 2999,
    // and an empty snapshot or a zero-length write changes nothing.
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
    // Energy is summed over the second half of the 48000 samples only, after the filter's
    // start-up, and the result is the output-to-input RMS ratio.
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
    // A shelf of 0 dB must pass the signal to within 1e-4.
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
    // A 5 dB shelf at 130 Hz lifts 20 Hz by 10^(5/20), about 1.78, and leaves 5 kHz near 1; the
    // 520 Hz high-pass keeps under 2% at 50 Hz and about all of 8 kHz.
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
    // A low note through a lowered filter, first at hpf position 1, then at 0; after 19200 frames
    // to settle, the peak must be over 20% higher.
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
    // The delay line follows the rate: 48000 at 48 kHz, 44100 at 44.1 kHz, and 4800 at 2000 Hz,
    // the same floor seen in the delay-length cases.
    EXPECT_EQ(rig.probe().delayLength(), 48000);
    rig.engine.setSampleRate(44100.0);
    EXPECT_EQ(rig.probe().delayLength(), 44100);
    rig.engine.setSampleRate(2000.0);
    EXPECT_EQ(rig.probe().delayLength(), 4800);
    rig.engine.setSampleRate(0.0); // not a rate: ignored
    rig.engine.setSampleRate(std::nan(""));
    // After 0 and NaN, the rate is still 2000.
    EXPECT_FLOAT_EQ(rig.engine.sampleRate(), 2000.0f);
}

} // namespace
