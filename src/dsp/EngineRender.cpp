// The render loop, the sample-rate change and the control-rate update.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/FastMath.h"
#include "dsp/SynthEngine.h"
#include "dsp/VoiceRandom.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

double wrapPhase(double p)
{
    if (p >= 1.0)
    {
        p -= 1.0;
        if (p >= 1.0) p -= std::floor(p);
    }
    return p;
}

// Triangle −1…1 of a phase 0…1.
float triangle(double p)
{
    return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
}

float limitCutoff(float c)
{
    if (!(c >= 25.0f)) return 25.0f;
    return std::min(c, 18000.0f);
}

constexpr float highPassHz[4] = {10.0f, 10.0f, 250.0f, 520.0f};

struct ChorusSetting
{
    float rate, depth, wet;
};
// Index chorus − 1; [0] voicing "106", [1] voicing "60".
constexpr ChorusSetting chorusTable[2][3] = {
    {{0.513f, 0.0018f, 0.5f}, {0.863f, 0.0028f, 0.5f}, {1.15f, 0.0036f, 0.55f}},
    {{0.36936f, 0.00261f, 0.5f}, {0.62136f, 0.00406f, 0.5f}, {0.828f, 0.00522f, 0.55f}},
};

// Output soft clip, tanh of every sample. Run as a pass of its own over the block, two samples to a
// pair of lanes, so that its long chain of dependent steps overlaps from sample to sample.
void softClip(float* left, float* right, int frames)
{
    int i = 0;
    for (; i + 1 < frames; i += 2)
    {
        const Double2 l = tanhOfDouble(Double2{left[i], left[i + 1]});
        const Double2 r = tanhOfDouble(Double2{right[i], right[i + 1]});
        left[i] = static_cast<float>(l[0]);
        left[i + 1] = static_cast<float>(l[1]);
        right[i] = static_cast<float>(r[0]);
        right[i + 1] = static_cast<float>(r[1]);
    }
    for (; i < frames; ++i)
    {
        left[i] = tanhApprox(left[i]);
        right[i] = tanhApprox(right[i]);
    }
}

// Floor of a count, limited to 0…hi so that the conversion stays defined.
std::int32_t floorToInt(float x, float hi)
{
    return static_cast<std::int32_t>(std::floor(std::clamp(x, 0.0f, hi)));
}
} // namespace

void SynthEngine::setSampleRate(double rate)
{
    if (!(rate > 0.0) || !std::isfinite(rate)) return;
    sampleRate_ = static_cast<float>(rate);
    lastHpfStep_ = -1;
    for (auto* memo : {&attackMemo_, &decayMemo_, &releaseMemo_, &driveMemo_, &glideMemo_, &lfoRateMemo_,
                       &filterLfoMemo_, &clickMemo_, &gritMemo_, &cutoffMemo_})
        memo->clear();
    fatMemo_.clear();
    const auto n = static_cast<std::size_t>(std::max(4800.0, std::floor(rate)));
    if (n != dlyL_.size())
    {
        dlyL_.assign(n, 0.0f);
        dlyR_.assign(n, 0.0f);
        dlyWrite_ = 0;
    }
    controlCounter_ = 0;
}

void SynthEngine::render(float* left, float* right, int frameCount)
{
    if (!left || !right) return;
    drainEvents();
    const int frames = std::max(frameCount, 0);
    const float sr = sampleRate_;
    const Params& p = params;
    // Held for the whole block; the live slot changes only in drainEvents(), on this thread.
    const SampleVoiceData* sample = p.smpOn.load(relaxed) == 1 ? sampleLive_.get() : nullptr;
    // Nothing in the block can wake an idle clock but another thread's setting, which the next block
    // sees.
    const bool clocksRun = !clocksIdle();

    // Frames go in runs that end at the next control tick: the voices for the whole run, then the
    // effects for it, which read only control values of that tick. A running clock may start the
    // click on any frame, so runs are then one frame long.
    std::array<float, controlPeriod> mix{};
    for (int i = 0; i < frames;)
    {
        if (controlCounter_ == 0) updateControls();
        const auto toTick = static_cast<int>(controlPeriod - controlCounter_);
        const int run = clocksRun ? 1 : std::min(frames - i, toTick);
        for (int j = 0; j < run; ++j)
        {
            controlCounter_ = (controlCounter_ + 1) % controlPeriod;
            if (clocksRun)
            {
                runSequencer();
                runPattern();
                runArp();
            }

            // LFO with its fade-in.
            lfoPhase_ = wrapPhase(lfoPhase_ + lfoStep_);
            if (lfoAmp_ < 1.0f)
            {
                const float delay = p.lfoDelay.load(relaxed);
                lfoAmp_ = std::min(lfoAmp_ + 1.0f / ((delay * delay * 4.0f + 0.02f) * sr), 1.0f);
            }
            const float lfo = lfoAmp_ * triangle(lfoPhase_);

            const VoiceInputs in{
                p.pulseOn.load(relaxed),  p.sawOn.load(relaxed),     p.pwmSrc.load(relaxed),
                p.smpLoop.load(relaxed),  p.vcaMode.load(relaxed),   p.smpLoopA.load(relaxed),
                p.smpLoopB.load(relaxed), p.smpWander.load(relaxed), p.smpRootHz.load(relaxed)};
            float m = 0.0f;
            if (useLanes())
                m = renderVoiceLanes(sample, lfo, sr, in);
            else
                for (int v = 0; v < voiceCount; ++v)
                    if (voices_.active[v]) m += renderVoice(v, sample, lfo, sr, in);
            mix[static_cast<std::size_t>(j)] = m;
        }
        runEffects(mix.data(), run, left + i, right + i);
        i += run;
    }
    softClip(left, right, frames);

    scope_.write(left, frames);
    tape_.process(left, right, frames);
}

void SynthEngine::updateControls()
{
    const Params& p = params;
    EngineControls& c = c_;
    const float sr = sampleRate_;
    const auto ld = [](const auto& field) { return field.load(relaxed); };

    // 1. Envelope.
    const float envA = ld(p.envA), envD = ld(p.envD), envR = ld(p.envR);
    const float tA = envA * envA * 3.0f + 0.003f;
    const float tD = envD * envD * 6.0f + 0.01f;
    const float tR = envR * envR * 6.0f + 0.01f;
    const auto coefficient = [sr](float t) { return 1.0f - std::exp(-3.0f / (t * sr)); };
    c.cAC = attackMemo_.get(tA, coefficient);
    c.cDC = decayMemo_.get(tD, coefficient);
    c.cRC = releaseMemo_.get(tR, coefficient);
    c.cS = ld(p.envS);

    // 2. Fat.
    const float spread = ld(p.dcoSpread);
    c.cFatOn = spread > 0.005f;
    if (c.cFatOn)
    {
        const FatShape& fat = fatMemo_.get(spread,
                                           [](float x)
                                           {
                                               const double cents = static_cast<double>(x) * x * 28.0;
                                               FatShape f{};
                                               f.up = std::exp2(cents / 1200.0);
                                               f.dn = std::exp2(-cents / 1200.0);
                                               f.upInv = 1.0 / f.up;
                                               f.dnInv = 1.0 / f.dn;
                                               f.side = std::min(4.0f * x, 1.0f) * 0.8f;
                                               f.norm = 1.0f / std::sqrt(1.0f + 2.0f * f.side * f.side);
                                               return f;
                                           });
        c.cFatUp = fat.up;
        c.cFatDn = fat.dn;
        c.cFatUpInv = fat.upInv;
        c.cFatDnInv = fat.dnInv;
        c.cFatSide = fat.side;
        c.cFatNorm = fat.norm;
    }

    // 3. Drive.
    const float drive = ld(p.vcfDrive);
    c.cDriveOn = drive > 0.005f;
    if (c.cDriveOn)
    {
        c.cDriveGain = 9.0f * drive * drive + 1.0f;
        c.cDriveNorm = driveMemo_.get(c.cDriveGain, [](float gain) { return 0.5f / std::tanh(0.5f * gain); });
    }

    // 4. Glide.
    const float glide = ld(p.glide);
    c.cGlideCoef = glide <= 0.005f ? 1.0f
                                   : glideMemo_.get(glide, [sr](float g)
                                                    { return 1.0f - std::exp(-1.0f / (g * g * 1.5f * sr)); });

    // 5. Tilt.
    tiltSmooth_ += (ld(p.tiltValue) - tiltSmooth_) * 0.2f;
    const float tiltAmt = ld(p.tiltAmt);
    const float t = tiltAmt > 0.005f ? tiltSmooth_ * tiltAmt : 0.0f;
    const std::int32_t tiltDest = ld(p.tiltDest);
    c.cTiltCents = tiltDest == 1 ? 200.0f * t : 0.0f;

    // 6. LFO.
    c.cLfoHz = lfoRateMemo_.get(ld(p.lfoRate), [](float r) { return 0.1f * std::pow(200.0f, r); });
    lfoStep_ = static_cast<double>(c.cLfoHz) / static_cast<double>(sr);
    c.cPitchLfoCents = 60.0f * ld(p.dcoLfo);
    c.cFiltLfoHz = filterLfoMemo_.get(ld(p.vcfLfo), [](float a) { return 3500.0f * std::pow(a, 1.5f); });

    // 7. Output level.
    const float vol = ld(p.masterVol);
    c.cMaster = vol * vol * (0.88f * ld(p.vcaLevel) + 0.12f);

    // 8. Delay, 30…700 ms, never longer than the line.
    const auto lineLength = static_cast<double>(dlyL_.size());
    const double wanted = std::floor((0.67 * static_cast<double>(ld(p.dlyTime)) + 0.03) * sr);
    c.cDlySamples = static_cast<std::int64_t>(std::max(std::min(lineLength - 1.0, wanted), 64.0));
    if (ld(p.dlyOn) == 1)
    {
        c.cDlyFb = std::clamp(ld(p.dlyFeedback), 0.0f, 0.88f);
        c.cDlyWet = std::clamp(ld(p.dlyLevel), 0.0f, 1.0f);
    }
    else
    {
        c.cDlyFb = 0.0f;
        c.cDlyWet = 0.0f;
    }

    // 9. Source levels.
    c.cSawGain = 0.42f;
    c.cPulseGain = 0.42f;
    c.cSubGain = ld(p.subOn) == 1 ? 0.5f * ld(p.dcoSub) : 0.0f;
    c.cNoiseGain = 0.35f * ld(p.dcoNoise);

    // 10. Pulse width.
    const float pwm = ld(p.dcoPwm);
    c.cPW = 0.5f;
    c.cPWLfoAmt = 0.0f;
    c.cPWEnvAmt = 0.0f;
    switch (ld(p.pwmSrc))
    {
    case 1:
        c.cPW = 0.5f - 0.45f * pwm;
        break;
    case 0:
        c.cPWLfoAmt = 0.45f * pwm;
        break;
    case 2:
        c.cPWEnvAmt = 0.45f * pwm;
        break;
    default:
        break;
    }
    if (tiltDest == 2 && t != 0.0f) c.cPW = std::clamp(0.3f * t + c.cPW, 0.08f, 0.92f);

    // 11. Chorus.
    const std::int32_t chorus = ld(p.chorus);
    if (chorus >= 1 && chorus <= 3)
    {
        const ChorusSetting& s = chorusTable[ld(p.chorusVoice) == 1 ? 1 : 0][chorus - 1];
        c.cChorusRate = s.rate;
        c.cChorusDepth = s.depth;
        c.cChorusWet = s.wet;
    }
    else
    {
        c.cChorusRate = 0.5f;
        c.cChorusDepth = 0.0f;
        c.cChorusWet = 0.0f;
    }
    chorusStep_ = static_cast<double>(c.cChorusRate) / static_cast<double>(sr);

    // 12. Shelf and high-pass, only when the switch moved; their past samples stay.
    const std::int32_t hpf = ld(p.hpf);
    if (hpf != lastHpfStep_)
    {
        lastHpfStep_ = hpf;
        shelfCoefficients(shelfL_, 130.0f, hpf == 0 ? 5.0f : 0.0f, sr);
        highPassCoefficients(hpL_, std::min(highPassHz[std::clamp(hpf, 0, 3)], 0.45f * sr), sr);
    }

    // 13. Click decay, 20 ms.
    c.cClickDecay = clickMemo_.get(sr, [](float rate) { return std::exp(-1.0f / (0.02f * rate)); });

    // 14. Sample grit.
    const bool smpOn = ld(p.smpOn) == 1;
    if (smpOn)
    {
        const float grit = ld(p.smpGrit);
        c.cGritOn = grit > 0.005f;
        if (c.cGritOn)
        {
            c.cGritHold = floorToInt(grit * grit * 24.0f, 1.0e9f) + 1;
            c.cGritStep = gritMemo_.get(grit, [](float g) { return std::exp2(9.0f * g - 13.0f); });
        }
    }
    else
        c.cGritOn = false;

    // 15. Filter, common part.
    float base = cutoffMemo_.get(ld(p.vcfFreq), [](float f) { return 35.0f * std::exp2(9.0f * f); });
    if (tiltDest == 0 && t != 0.0f) base *= std::exp2(2.5f * t);
    float envAmt = 5.0f * ld(p.vcfEnv);
    if (ld(p.vcfPol) != 0) envAmt = -envAmt;
    const float lfoF = lfoAmp_ * triangle(lfoPhase_);
    const float k = std::max(2.0f - 1.9f * ld(p.vcfRes), 0.12f);
    const float wow = ld(p.smpWow);
    const float wander = ld(p.smpWander);

    // 16. Per voice: cut-off, then the sample voice's wow and wander.
    VoiceBank& vb = voices_;
    for (int v = 0; v < voiceCount; ++v)
    {
        if (!vb.active[v]) continue;
        const float cut = c.cFiltLfoHz * lfoF + std::exp2(vb.envLevel[v] * envAmt) * vb.keyMult[v] * base;
        const float fc = std::min(limitCutoff(cut), 0.45f * sr);
        vb.setFilter(v, std::tan(fc * std::numbers::pi_v<float> / sr), k);

        if (smpOn && wow > 0.001f)
        {
            if (--vb.wowCount[v] <= 0)
            {
                vb.rng[v] = voiceRandomStep(vb.rng[v]);
                vb.wowCount[v] = static_cast<std::int32_t>(
                                     std::floor((0.5f * voiceRandomValue(vb.rng[v]) + 0.5f) * 2100.0f)) +
                                 300;
                vb.rng[v] = voiceRandomStep(vb.rng[v]);
                vb.wowTarget[v] = voiceRandomValue(vb.rng[v]);
            }
            vb.wowCur[v] += (vb.wowTarget[v] - vb.wowCur[v]) * 0.002f;
            vb.wowPhase[v] += 703.7167f / sr;
            if (vb.wowPhase[v] > twoPi) vb.wowPhase[v] -= twoPi;
            vb.wowCents[v] = wow * (30.0f * vb.wowCur[v] + 5.0f * std::sin(vb.wowPhase[v]));
        }
        else
            vb.wowCents[v] = 0.0f;

        if (smpOn && wander > 0.001f)
        {
            if (--vb.wandCount[v] <= 0)
            {
                vb.rng[v] = voiceRandomStep(vb.rng[v]);
                vb.wandCount[v] = static_cast<std::int32_t>(
                                      std::floor((0.5f * voiceRandomValue(vb.rng[v]) + 0.5f) * 3000.0f)) +
                                  1500;
                vb.rng[v] = voiceRandomStep(vb.rng[v]);
                vb.wandTarget[v] = voiceRandomValue(vb.rng[v]);
            }
            vb.wandCur[v] += (vb.wandTarget[v] - vb.wandCur[v]) * 0.001f;
        }
        else
            vb.wandCur[v] = 0.0f;
    }
}

} // namespace q51
