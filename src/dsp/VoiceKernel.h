#pragma once

#include "dsp/EngineControls.h"
#include "dsp/FastMath.h"
#include "dsp/OscillatorShapes.h"
#include "dsp/SampleVoiceSource.h"
#include "dsp/VoiceBank.h"
#include "dsp/VoiceInputs.h"
#include "dsp/VoicePaths.h"
#include "dsp/VoiceRandom.h"

namespace q51
{

// What one voice sample reads besides the bank and the controls.
struct VoiceFrame
{
    const SampleVoiceData* sample; // the sample to play, or null: the oscillators sound
    float lfo;
    float sampleRate;
    VoiceInputs in;
};

// One sample of the voices: glide and pitch, oscillators (or the sample voice), sub, noise, envelope,
// drive, four-pole filter and amplifier. Written once over the value types of Voices (VoicePaths.h):
// OneVoice renders one voice in float and double, FourVoices all four lanes in Float4 and DoubleLanes,
// with the same operations in the same order, so that both paths give the same bits. Render thread
// only; made per sample, holds references to the bank and controls.
template <class Voices> class VoiceKernel
{
public:
    using Float = typename Voices::Float;
    using Double = typename Voices::Double;
    using Int = typename Voices::Int;
    using Mask = typename Voices::Mask;

    VoiceKernel(VoiceBank& bank, const EngineControls& controls, const Voices& voices,
                const VoiceFrame& frame)
        : bank_(bank), c_(controls), voices_(voices), frame_(frame)
    {
    }

    // The voices' sample (their sum in voice order); voices that have run their course end.
    [[gnu::always_inline]] float render()
    {
        const Float envBefore = voices_.load(bank_.envLevel);
        const Float hz = pitch();
        const Increment<Double> dt = increment(hz);
        const Float source = frame_.sample ? sampleSource(hz) : oscillators(dt, envBefore);
        const Float mix = source + subOscillator(dt) + noise();
        const EnvelopeStep env = envelope(envBefore);
        const Float y = filter(drive(mix));
        const Amplifier amp = amplifier(env);
        return voices_.finish(bank_, y * amp.gain * voices_.load(bank_.level) * 0.22f, amp.stays);
    }

private:
    using Lanes = VoiceBank::Lanes<float>;
    using DoubleLanesOfBank = VoiceBank::Lanes<double>;

    struct EnvelopeStep
    {
        Float level;
        Int stage;
    };
    struct Amplifier
    {
        Float gain;
        Mask stays;
    };

    // Glide towards the target, then the pitch offsets (LFO, drift, wow, tilt) as a factor.
    [[gnu::always_inline]] Float pitch()
    {
        const Float base = voices_.load(bank_.baseHz);
        const Float glided = base + (voices_.load(bank_.hzTarget) - base) * c_.glideCoef;
        voices_.keep(bank_.baseHz, glided, base);
        const Float cents = c_.pitchLfoCents * frame_.lfo + voices_.load(bank_.drift) +
                            voices_.load(bank_.wowCents) + c_.tiltCents;
        return voices_.sounding(voices_.pitchFactors(bank_, cents) * glided, 440.0f);
    }

    // The phase increment of hz and its reciprocal, divided out again only where the pitch moved (the
    // caller forgets them when the rate moves: VoiceBank::matchIncrementRate).
    [[gnu::always_inline]] Increment<Double> increment(Float hz)
    {
        if (laneBits(hz != voices_.load(bank_.incrementHz)) != 0)
        {
            const auto rate = static_cast<double>(frame_.sampleRate);
            const Double hzD = toDouble(hz);
            voices_.store(bank_.incrementHz, hz);
            voices_.store(bank_.increment, hzD / rate);
            voices_.store(bank_.period, rate / hzD);
        }
        return makeIncrement(voices_.load(bank_.increment), voices_.load(bank_.period));
    }

    [[gnu::always_inline]] Float sampleSource(Float hz)
    {
        return voices_.perVoice(
            [this](int v, float h)
            { return sampleVoiceSource(bank_, v, c_, *frame_.sample, h, frame_.sampleRate, frame_.in); },
            hz);
    }

    // Saw and pulse, with the two detuned copies of the fat spread when it is on.
    [[gnu::always_inline]] Float oscillators(const Increment<Double>& dt, Float envBefore)
    {
        const Double pw = toDouble(pulseWidth(envBefore));
        Float osc = stack(advance(bank_.phase, dt.d), dt, pw);
        if (!c_.fatOn) return osc;
        const Increment<Double> up = scaled(dt, c_.fatUpRatio, c_.fatUpPeriodRatio);
        const Increment<Double> down = scaled(dt, c_.fatDownRatio, c_.fatDownPeriodRatio);
        const Float upper = stack(advance(bank_.phaseUp, up.d), up, pw);
        const Float lower = stack(advance(bank_.phaseDn, down.d), down, pw);
        return (osc + c_.fatSideGain * (upper + lower)) * c_.fatNormGain;
    }

    // The pulse width: fixed, or swept by the LFO or the envelope, kept within 4…96 %.
    [[gnu::always_inline]] Float pulseWidth(Float envBefore) const
    {
        if (frame_.in.pulseOn != 1) return splat<Float>(0.5f);
        Float pw;
        if (frame_.in.pwmSrc == 2)
            pw = 0.5f - envBefore * c_.pulseWidthEnvDepth;
        else if (frame_.in.pwmSrc == 0)
            pw = splat<Float>(frame_.lfo * c_.pulseWidthLfoDepth + 0.5f);
        else
            pw = splat<Float>(c_.pulseWidth);
        return select(pw < 0.04f, splat<Float>(0.04f), select(pw > 0.96f, splat<Float>(0.96f), pw));
    }

    // One oscillator copy: its saw and its pulse, the pulse as the saw less a saw shifted by the width.
    [[gnu::always_inline]] Float stack(Double p, const Increment<Double>& k, Double pw) const
    {
        const Float s = bandLimitedSaw(p, k);
        const Float o = frame_.in.sawOn == 1 ? c_.sawGain * s : Float{};
        if (frame_.in.pulseOn != 1) return o;
        const Double shifted = p + pw;
        const Double p2 = shifted - select(shifted >= 1.0, splat<Double>(1.0), Double{});
        return o + c_.pulseGain * (s - bandLimitedSaw(p2, k));
    }

    // Sub oscillator: a band-limited square an octave down.
    [[gnu::always_inline]] Float subOscillator(const Increment<Double>& dt)
    {
        const Increment<Double> ds = scaled(dt, 0.5, 2.0);
        return toFloat(bandLimitedSquare(advance(bank_.phaseSub, ds.d), ds)) * c_.subGain;
    }

    [[gnu::always_inline]] Float noise()
    {
        const auto before = voices_.load(bank_.rng);
        const auto rng = voiceRandomStep(before);
        voices_.keep(bank_.rng, rng, before);
        return voiceRandomValue(rng) * c_.noiseGain;
    }

    // A phase advanced by one step and wrapped.
    [[gnu::always_inline]] Double advance(DoubleLanesOfBank& phase, Double step)
    {
        const Double before = voices_.load(phase);
        const Double p = wrapPhase(before + step);
        voices_.keep(phase, p, before);
        return p;
    }

    // The envelope: attack rises towards 1.22 and turns to decay at 1; decay follows the sustain
    // level; release falls and ends below 0.0004; idle holds.
    [[gnu::always_inline]] EnvelopeStep envelope(Float before)
    {
        const Int stage = voices_.load(bank_.envStage);
        const Mask attack = stage == stageLane(EnvelopeStage::attack);
        const Mask decay = stage == stageLane(EnvelopeStage::decay);
        const Mask release = stage == stageLane(EnvelopeStage::release);
        const Float target =
            select(attack, splat<Float>(1.22f), select(decay, splat<Float>(c_.sustainLevel), Float{}));
        const Float coef = select(attack, splat<Float>(c_.attackCoef),
                                  select(decay, splat<Float>(c_.decayCoef), splat<Float>(c_.releaseCoef)));
        const Float moved = before + (target - before) * coef;
        const Mask peaked = both(attack, moved >= 1.0f);
        const Mask ended = both(release, moved < 0.0004f);
        const Mask runs = either(attack, either(decay, release));
        const Float level =
            select(peaked, splat<Float>(1.0f), select(ended, Float{}, select(runs, moved, before)));
        const Int next = select(peaked, splat<Int>(stageLane(EnvelopeStage::decay)),
                                select(ended, splat<Int>(stageLane(EnvelopeStage::idle)), stage));
        voices_.keep(bank_.envLevel, level, before);
        voices_.keep(bank_.envStage, next, stage);
        return {level, next};
    }

    [[gnu::always_inline]] Float drive(Float m) const
    {
        if (!c_.driveOn) return m;
        return toFloat(tanhOfDouble(toDouble(m * c_.driveGain))) * c_.driveNormGain;
    }

    // Four-pole low-pass: two trapezoidal state-variable stages sharing g; their gains follow g and
    // the damping and are set with them (VoiceBank::setFilter).
    [[gnu::always_inline]] Float filter(Float input)
    {
        const Float y1 = svf(input, bank_.f1a1, bank_.f1a2, bank_.f1a3, bank_.f1ic1, bank_.f1ic2);
        return svf(y1, bank_.f2a1, bank_.f2a2, bank_.f2a3, bank_.f2ic1, bank_.f2ic2);
    }

    [[gnu::always_inline]] Float svf(Float input, const Lanes& a1, const Lanes& a2, const Lanes& a3,
                                     Lanes& ic1, Lanes& ic2)
    {
        const Float s1 = voices_.load(ic1), s2 = voices_.load(ic2);
        const Float d = input - s2;
        const Float band = voices_.load(a1) * s1 + voices_.load(a2) * d;
        const Float low = s2 + voices_.load(a2) * s1 + voices_.load(a3) * d;
        voices_.keep(ic1, 2.0f * band - s1, s1);
        voices_.keep(ic2, 2.0f * low - s2, s2);
        return low;
    }

    // The smoothed gate, and the amplifier's gain: the gate (gate mode) or the envelope. A voice stays
    // while its gate is held or its amplifier has not yet died away.
    [[gnu::always_inline]] Amplifier amplifier(const EnvelopeStep& env)
    {
        const Mask gated = voices_.flag(bank_.gate);
        const Float before = voices_.load(bank_.gateAmp);
        const Float gateAmp = before + (select(gated, splat<Float>(1.0f), Float{}) - before) * 0.004f;
        voices_.keep(bank_.gateAmp, gateAmp, before);
        if (frame_.in.vcaMode != 0) return {gateAmp, either(gated, gateAmp >= 0.0004f)};
        return {env.level, either(gated, env.stage != stageLane(EnvelopeStage::idle))};
    }

    VoiceBank& bank_;
    const EngineControls& c_;
    const Voices& voices_;
    const VoiceFrame& frame_;
};

} // namespace q51
