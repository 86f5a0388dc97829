/*
 * Turns the engine parameters into voice and effect controls at a tick rate counted in periods of
 * frames. tick() reads the effect settings and LFO rate whenever settingsRead_ is false; on later
 * ticks it only eases the smoothed tilt toward its target. updateVoices() rebuilds the envelope,
 * oscillator, drive, glide and grit fields of c_ when they are stale or tilt moved. On ticks it
 * also works out each active lane's filter cutoff, coefficients and wow and wander drift. Costly
 * mappings go through memos that setSampleRate() clears. skip() carries the tick counter, tilt and
 * LFO over frames not rendered one by one and marks the voice controls stale.
 */
#include "dsp/ControlRate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/EffectsChain.h"
#include "dsp/SoundMappings.h"
#include "dsp/VoiceCutoff.h"
#include "dsp/VoiceRandom.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;
constexpr RandomWalk wowWalk{2100.0f, 300, 0.002f};
constexpr RandomWalk wanderWalk{3000.0f, 1500, 0.001f};

template <class Field> auto load(const Field& field)
{
    return field.load(relaxed);
}

// Floor of a count, limited to 0…hi so that the conversion stays defined.
std::int32_t floorToInt(float x, float hi)
{
    return static_cast<std::int32_t>(std::floor(std::clamp(x, 0.0f, hi)));
}
} // namespace

void ControlRate::setSampleRate(float rate)
{
    sampleRate_ = rate;
    // Clears every memo so that none hands back a value worked out before the rate change;
    // counter_ restarts the tick period.
    for (auto* memo : {&attackMemo_, &decayMemo_, &releaseMemo_, &driveMemo_, &glideMemo_, &lfoRateMemo_,
                       &filterLfoMemo_, &gritMemo_, &cutoffMemo_})
        memo->clear();
    fatMemo_.clear();
    for (auto& memo : filterMemo_)
        memo.clear();
    counter_ = 0;
    rateChanged_ = true;
}

void ControlRate::tick(EffectsChain& effects)
{
    // A settled tilt stays where it is until its value moves; its depth and destination are read
    // again with the settings, after any change.
    if (settingsRead_)
    {
        if (!tiltSettled()) smoothTilt();
    }
    else
        readSettings(effects);
    settingsRead_ = true;
}

void ControlRate::updateVoices(bool atTick, VoiceBank& voices)
{
    // Between ticks the controls are rebuilt only when skip() marked them stale. At a tick they
    // are also rebuilt on the first read and after tilt moved, since tilt feeds pitch cents and
    // pulse width.
    if (voicesStale_ || (atTick && (!voicesRead_ || tiltMoved_)))
    {
        updateVoiceControls();
        voicesStale_ = false;
        voicesRead_ = true;
        tiltMoved_ = false;
    }
    if (atTick) updateVoiceFilters(voices);
}

void ControlRate::skip(int frames)
{
    voicesStale_ = true;
    // Counts the multiples of period from 1 up to counter_ + frames − 1; e.g. counter_ 0 and
    // frames equal to period give no ticks and leave counter_ at 0.
    const std::int64_t ticks = (counter_ + std::int64_t{frames} - 1) / period; // not the one at the start
    counter_ = static_cast<int>((counter_ + std::int64_t{frames}) % period);
    for (std::int64_t t = 0; t < ticks && !tiltSettled(); ++t)
        smoothTilt();
    // While the LFO's delay fade runs it is stepped frame by frame; otherwise lfo_.skip moves it
    // in one go.
    if (lfo_.fading())
        for (int i = 0; i < frames; ++i)
            advanceLfo();
    else
        lfo_.skip(frames);
}

void ControlRate::restartLfoFade()
{
    // Delays under 0.02 start the LFO without a fade.
    lfo_.restartFade(load(params_.lfoDelay) >= 0.02f);
}

float ControlRate::lfoFadeStep() const
{
    const float delay = load(params_.lfoDelay);
    // The fade lasts (4·delay² + 0.02) seconds: delay 0.5 gives 1.02 s, a step of 1/48960 at 48
    // kHz.
    return 1.0f / ((delay * delay * 4.0f + 0.02f) * sampleRate_);
}

void ControlRate::smoothTilt()
{
    const EngineParams& p = params_;
    // One-pole smoothing: each call closes a fifth of the gap to tiltValue.
    tiltSmooth_ += (load(p.tiltValue) - tiltSmooth_) * 0.2f;
    const float tiltAmt = load(p.tiltAmt);
    // Depths of 0.005 or less switch tilt off entirely.
    const float tilt = tiltAmt > 0.005f ? tiltSmooth_ * tiltAmt : 0.0f;
    const std::int32_t dest = load(p.tiltDest);
    // Sticky: tiltMoved_ stays set until updateVoices() rebuilds the controls and clears it.
    tiltMoved_ = tiltMoved_ || tilt != tilt_ || dest != tiltDest_;
    tilt_ = tilt;
    tiltDest_ = dest;
}

bool ControlRate::tiltSettled() const
{
    // Exact float equality, so smoothing keeps running until the value lands on the target.
    return tiltSmooth_ == load(params_.tiltValue);
}

void ControlRate::readSettings(EffectsChain& effects)
{
    const EngineParams& p = params_;
    const float sr = sampleRate_;
    smoothTilt();

    // LFO rate 0.1·200^r Hz: r 0 gives 0.1 Hz, 0.5 about 1.41 Hz, 1 gives 20 Hz.
    lfo_.setRate(lfoRateMemo_.get(load(p.lfoRate), [](float r) { return 0.1f * std::pow(200.0f, r); }), sr);

    effects.set({.highPass = load(p.hpf),
                 .chorus = Chorus::setting(load(p.chorus), load(p.chorusVoice)),
                 .delayTime = load(p.dlyTime),
                 .delayOn = load(p.dlyOn) == 1,
                 .delayFeedback = load(p.dlyFeedback),
                 .delayLevel = load(p.dlyLevel),
                 .volume = load(p.masterVol),
                 .vcaLevel = load(p.vcaLevel)},
                sr);
}

void ControlRate::updateVoiceControls()
{
    updateEnvelopeControls();
    updateOscillatorControls();
    const EngineParams& p = params_;
    EngineControls& c = c_;
    const float sr = sampleRate_;

    const float drive = load(p.vcfDrive);
    c.driveOn = drive > 0.005f;
    if (c.driveOn)
    {
        // Drive 1 gives gain 10 and a normalising gain of 0.5/tanh 5, about 0.5.
        c.driveGain = 9.0f * drive * drive + 1.0f;
        c.driveNormGain =
            driveMemo_.get(c.driveGain, [](float gain) { return 0.5f / std::tanh(0.5f * gain); });
    }

    const float glide = load(p.glide);
    // 1 − e^(−x) by expm1: for the small x of a slow glide at a high rate, 1 − expf(−x) keeps only a
    // few digits of x and the glide's time would be off by up to half a percent.
    c.glideCoef = !sound::glideOn(glide)
                      ? 1.0f
                      : glideMemo_.get(glide,
                                       [sr](float g)
                                       {
                                           const double x =
                                               1.0 / (double{sound::glideSeconds(g)} * double{sr});
                                           return static_cast<float>(-std::expm1(-x));
                                       });
    // Tilt moves pitch, 200 cents per unit, only with destination 1; destination 0 moves the
    // cutoff and 2 the pulse width.
    c.tiltCents = tiltDest_ == 1 ? 200.0f * tilt_ : 0.0f;
    c.pitchLfoCents = 60.0f * load(p.dcoLfo);
    // Filter LFO depth 3500·a^1.5 Hz: a 1 gives 3500 Hz, a 0.25 gives 437.5 Hz.
    c.filterLfoHz = filterLfoMemo_.get(load(p.vcfLfo), [](float a) { return 3500.0f * std::pow(a, 1.5f); });

    c.gritOn = false;
    const float grit = load(p.smpGrit);
    if (load(p.smpOn) == 1 && grit > 0.005f)
    {
        c.gritOn = true;
        // Grit 1 gives a hold of 25 samples and a step of 2^−4 = 0.0625; grit 0.5 gives 7 samples
        // and 2^−8.5.
        c.gritHoldSamples = floorToInt(grit * grit * 24.0f, 1.0e9f) + 1;
        c.gritStep = gritMemo_.get(grit, [](float g) { return std::exp2(9.0f * g - 13.0f); });
    }
}

void ControlRate::updateEnvelopeControls()
{
    const EngineParams& p = params_;
    const float sr = sampleRate_;
    const float envA = load(p.envA), envD = load(p.envD), envR = load(p.envR);
    // The one-pole covers 1 − e^−3, about 95%, of its way in t seconds.
    const auto coefficient = [sr](float t) { return 1.0f - std::exp(-3.0f / (t * sr)); };
    c_.attackCoef = attackMemo_.get(sound::attackSeconds(envA), coefficient);
    c_.decayCoef = decayMemo_.get(sound::decaySeconds(envD), coefficient);
    c_.releaseCoef = releaseMemo_.get(sound::releaseSeconds(envR), coefficient);
    c_.sustainLevel = load(p.envS);
}

void ControlRate::updateOscillatorControls()
{
    const EngineParams& p = params_;
    EngineControls& c = c_;

    const float spread = load(p.dcoSpread);
    c.fatOn = spread > 0.005f;
    if (c.fatOn)
    {
        const FatShape& fat = fatMemo_.get(spread,
                                           [](float x)
                                           {
                                               // Spread x detunes the outer oscillators by ±28·x²
                                               // cents. Their side gain reaches 0.8 at x 0.25, and
                                               // norm scales by 1/√(1 + 2·side²), about 0.662 at
                                               // side 0.8.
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
        c.fatUpRatio = fat.up;
        c.fatDownRatio = fat.dn;
        c.fatUpPeriodRatio = fat.upInv;
        c.fatDownPeriodRatio = fat.dnInv;
        c.fatSideGain = fat.side;
        c.fatNormGain = fat.norm;
    }

    c.sawGain = 0.42f;
    c.pulseGain = 0.42f;
    c.subGain = load(p.subOn) == 1 ? 0.5f * load(p.dcoSub) : 0.0f;
    c.noiseGain = 0.35f * load(p.dcoNoise);

    // Pulse width: fixed (MAN) or swept by the LFO or the envelope; tilt may move the fixed width.
    const float pwm = load(p.dcoPwm);
    const std::int32_t source = load(p.pwmSrc);
    // Source 1 fixes the width (pwm 1 gives 0.05); sources 0 and 2 keep 0.5 as the centre swept by
    // the LFO or the envelope at depth 0.45·pwm.
    c.pulseWidth = source == 1 ? 0.5f - 0.45f * pwm : 0.5f;
    c.pulseWidthLfoDepth = source == 0 ? 0.45f * pwm : 0.0f;
    c.pulseWidthEnvDepth = source == 2 ? 0.45f * pwm : 0.0f;
    // Tilt 1 shifts the width by 0.3, held within 0.08…0.92.
    if (tiltDest_ == 2 && tilt_ != 0.0f) c.pulseWidth = std::clamp(0.3f * tilt_ + c.pulseWidth, 0.08f, 0.92f);
}

void ControlRate::updateVoiceFilters(VoiceBank& vb)
{
    const EngineParams& p = params_;
    const float sr = sampleRate_;
    float base = cutoffMemo_.get(load(p.vcfFreq), sound::cutoffHz<float>);
    // Tilt 1 raises the cutoff by 2^2.5, about 5.66 times.
    if (tiltDest_ == 0 && tilt_ != 0.0f) base *= std::exp2(2.5f * tilt_);
    const float envOctaves = sound::envelopeOctaves(sound::signedEnvelope(load(p.vcfEnv), load(p.vcfPol)));
    const float lfoHz = c_.filterLfoHz * lfo_.value();
    const float k = sound::damping(load(p.vcfRes));
    const bool smpOn = load(p.smpOn) == 1;
    const float wow = smpOn ? load(p.smpWow) : 0.0f;
    const float wander = smpOn ? load(p.smpWander) : 0.0f;

    for (int v = 0; v < VoiceBank::lanes; ++v)
    {
        if (!vb.active[v]) continue;
        CutoffMemo& memo = voiceCutoffMemo_[static_cast<std::size_t>(v)];
        const CutoffInputs inputs{base, vb.keyMult[v], vb.envLevel[v], envOctaves, lfoHz};
        // A lane's cutoff is worked out again only when one of its five inputs differs from the
        // memo; cutoffsWorkedOut_ counts how often that happens.
        if (!memo.filled || !(memo.inputs == inputs))
        {
            memo = {inputs, voiceCutoff(base, vb.keyMult[v], vb.envLevel[v], envOctaves, lfoHz), true};
            ++cutoffsWorkedOut_;
        }
        const float cut = memo.cutoff;
        const float g = filterMemo_[static_cast<std::size_t>(v)].get(cut, [sr](float hz)
                                                                     { return cutoffCoefficient(hz, sr); });
        // The stages' gains follow from g and k alone: unchanged, they are not worked out again.
        if (g != vb.g[v] || k != vb.k[v]) vb.setFilter(v, g, k);

        if (wow > 0.001f)
        {
            wowWalk.step(vb.rng[v], vb.wowCount[v], vb.wowTarget[v], vb.wowCur[v]);
            // The wobble phase moves by a fixed angle per call, wrapped at 2π.
            vb.wowPhase[v] += 703.7167f / sr;
            if (vb.wowPhase[v] > twoPi) vb.wowPhase[v] -= twoPi;
            // Wow 1 gives 30 cents per unit of the walk plus a ±5 cent wobble.
            vb.wowCents[v] = wow * (30.0f * vb.wowCur[v] + 5.0f * std::sin(vb.wowPhase[v]));
        }
        else
            vb.wowCents[v] = 0.0f;

        if (wander > 0.001f)
            wanderWalk.step(vb.rng[v], vb.wandCount[v], vb.wandTarget[v], vb.wandCur[v]);
        else
            vb.wandCur[v] = 0.0f;
    }
}

} // namespace q51
