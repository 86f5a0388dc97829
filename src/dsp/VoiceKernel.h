#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "dsp/EngineControls.h"
#include "dsp/FastMath.h"
#include "dsp/OscillatorShapes.h"
#include "dsp/SampleVoiceSource.h"
#include "dsp/Tanh.h"
#include "dsp/VoiceBank.h"
#include "dsp/VoiceInputs.h"
#include "dsp/VoicePaths.h"
#include "dsp/VoiceRandom.h"

namespace q51
{

// What the voices read besides the bank and the controls, for one run of frames.
struct VoiceRun
{
    const SampleVoiceData* sample; // the sample to play, or null: the oscillators sound
    const float* lfo;              // the LFO's value on each frame
    int frames;                    // 1 … VoiceRun::maxFrames
    float sampleRate;
    VoiceInputs in;

    static constexpr int maxFrames = 16;
};

// The voices over a run of frames: envelope and amplifier, glide and pitch, oscillators (or the sample
// voice), sub, noise, drive, four-pole filter. Written once over the value types of Voices
// (VoicePaths.h): OneVoice renders one voice in float and double, FourVoices all four lanes in Float4
// and DoubleLanes, with the same operations in the same order on every frame, so that both paths give
// the same bits. State lives in locals over a pass and is stored back once. The envelope and
// amplifier go first, with the pitch in the same loop, because they decide on which frame a voice ends: a
// pass renders no frame past the one on which a voice it covers ends, and the caller goes on with the voices
// that stay. The audio steps (sources, sub, noise, drive, filter) are written once and looped two ways: all
// in one loop for one voice, so that the sources of the frames ahead overlap with the filter's chain of
// dependent steps, and a loop per step for the lanes, whose registers would not hold them all. Render thread
// only; made per pass, holds references to the bank and controls.
template <class Voices> class VoiceKernel
{
public:
    using Float = typename Voices::Float;
    using Double = typename Voices::Double;
    using Int = typename Voices::Int;
    using Mask = typename Voices::Mask;

    VoiceKernel(VoiceBank& bank, const EngineControls& controls, const Voices& voices, const VoiceRun& run)
        : bank_(bank), c_(controls), voices_(voices), run_(run)
    {
    }

    // Adds the voices' sum on each frame to mix (in voice order) up to the frame on which a voice
    // ends (included) or the run's end; returns the frames rendered. Voices that have run their course
    // end.
    [[gnu::always_inline]] int render(float* mix)
    {
        Frames<Float> envBefore, gain, hz, source;
        Frames<Increment<Double>> dt;
        const Ending end = envelopeAndPitch(envBefore, gain, hz, dt);
        if (run_.sample) sampleSource(end.frames, hz, source);
        if constexpr (Voices::fuseAudio)
            audioInOneLoop(end.frames, dt, envBefore, source, gain, mix);
        else
            audioInStages(end.frames, dt, envBefore, source, gain, mix);
        voices_.end(bank_, end.stays);
        return end.frames;
    }

private:
    template <class T> using Frames = std::array<T, VoiceRun::maxFrames>;

    // How many frames the run renders, and which voices carry on after the last.
    struct Ending
    {
        int frames;
        Mask stays;
    };

    // The envelope and the pitch frame by frame, in one loop: each is a chain of dependent steps
    // (envelope, smoothed gate, glide), and side by side they overlap. The envelope decides where the
    // run ends; the pitch is worked out for the same frames. A moving pitch takes its LFO factors
    // before the loop and its increments after it, each in lanes.
    [[gnu::always_inline]] Ending envelopeAndPitch(Frames<Float>& envBefore, Frames<Float>& gain,
                                                   Frames<Float>& hz, Frames<Increment<Double>>& dt)
    {
        if (run_.frames < 1) return {0, Mask{}};
        Pitch pitch = loadPitch();
        // With no pitch LFO and no glide under way, every frame of the pass has the first one's pitch;
        // an envelope that the first frame leaves where it was (a held sustain, a settled gate) gives
        // every frame the first one's values. The steps would give the very same values again.
        const bool lfoPitch = c_.pitchLfoCents != 0.0f;
        const bool steadyPitch = !lfoPitch && !pitch.gliding;
        Frames<Float> ratio;
        if (steadyPitch)
            steadyPitchStep(pitch, hz[0], dt[0]);
        else
        {
            if (lfoPitch)
                lfoRatios(pitch, ratio);
            else
                ratio.fill(pitch.ratio);
            hz[0] = glideStep(pitch, ratio[0]);
        }
        Ending end;
        // One voice runs a loop of its own for each kind of pitch; the lanes, one for both (measured:
        // two cost them more than the test on every frame).
        if constexpr (Voices::fuseAudio)
            end = steadyPitch ? envelope(envBefore, gain, hz, dt, pitch, ratio, std::true_type{})
                              : envelope(envBefore, gain, hz, dt, pitch, ratio, std::false_type{});
        else
            end = envelope(envBefore, gain, hz, dt, pitch, ratio, steadyPitch);
        if (!steadyPitch) movingIncrements(end.frames, hz, dt, pitch);
        keepPitch(pitch);
        return end;
    }

    // The envelope's level and stage and the smoothed gate over a pass, as they were before it and as
    // they are now.
    struct Envelope
    {
        Float levelBefore;
        Int stageBefore;
        Float gateBefore;
        Mask gated;
        Float gateTarget;
        Float level;
        Int stage;
        Float gateAmp;

        // True when the level, the stage and the gate are where they were before the pass.
        [[gnu::always_inline]] bool unmoved() const
        {
            return laneBits(either(either(level != levelBefore, stage != stageBefore),
                                   gateAmp != gateBefore)) == 0;
        }
    };

    [[gnu::always_inline]] Envelope loadEnvelope() const
    {
        const Float level = voices_.load(bank_.envLevel);
        const Int stage = voices_.load(bank_.envStage);
        const Float gateAmp = voices_.load(bank_.gateAmp);
        const Mask gated = voices_.flag(bank_.gate);
        return {level, stage, gateAmp, gated, select(gated, splat<Float>(1.0f), Float{}),
                level, stage, gateAmp};
    }

    [[gnu::always_inline]] void keepEnvelope(const Envelope& e)
    {
        voices_.keep(bank_.envLevel, e.level, e.levelBefore);
        voices_.keep(bank_.envStage, e.stage, e.stageBefore);
        voices_.keep(bank_.gateAmp, e.gateAmp, e.gateBefore);
    }

    // One frame of the envelope and the smoothed gate: the envelope before the frame (for the pulse
    // width) and the amplifier's gain, the gate (gate mode) or the envelope. Returns the voices that
    // stay: those whose gate is held or whose amplifier has not yet died away.
    [[gnu::always_inline]] Mask envelopeAndGainStep(Envelope& e, Float& envBefore, Float& gain) const
    {
        envBefore = e.level;
        envelopeStep(e.level, e.stage);
        e.gateAmp = e.gateAmp + (e.gateTarget - e.gateAmp) * 0.004f;
        if (run_.in.vcaMode != 0)
        {
            gain = e.gateAmp;
            return either(e.gated, e.gateAmp >= 0.0004f);
        }
        gain = e.level;
        return either(e.gated, e.stage != stageLane(EnvelopeStage::idle));
    }

    // One envelope step: attack rises towards 1.22 and turns to decay at 1; decay follows the sustain
    // level; release falls and ends below 0.0004; idle holds.
    [[gnu::always_inline]] void envelopeStep(Float& level, Int& stage) const
    {
        const Mask attack = stage == stageLane(EnvelopeStage::attack);
        const Mask decay = stage == stageLane(EnvelopeStage::decay);
        const Mask release = stage == stageLane(EnvelopeStage::release);
        const Float target =
            select(attack, splat<Float>(1.22f), select(decay, splat<Float>(c_.sustainLevel), Float{}));
        const Float coef = select(attack, splat<Float>(c_.attackCoef),
                                  select(decay, splat<Float>(c_.decayCoef), splat<Float>(c_.releaseCoef)));
        const Float moved = level + (target - level) * coef;
        const Mask peaked = both(attack, moved >= 1.0f);
        const Mask ended = both(release, moved < 0.0004f);
        const Mask runs = either(attack, either(decay, release));
        level = select(peaked, splat<Float>(1.0f), select(ended, Float{}, select(runs, moved, level)));
        stage = select(peaked, splat<Int>(stageLane(EnvelopeStage::decay)),
                       select(ended, splat<Int>(stageLane(EnvelopeStage::idle)), stage));
    }

    // The glide and the phase increment over a pass: the glide's base pitch and its target, the
    // offsets that hold for the pass, and the increment with its reciprocal for the last pitch, kept
    // until the pitch moves (the caller forgets them when the rate moves:
    // VoiceBank::matchIncrementRate). The base glides in double: in float, a step below half a float
    // step of the base is lost, and a slow glide at a high rate would stop cents short of its note.
    // A voice sounds its base rounded to float, so one whose base rounds to its target has arrived.
    struct Pitch
    {
        Double baseBefore;
        Float target, drift, wow;
        Float ratio; // of the offsets, for a pass without pitch LFO
        Double base, targetDouble;
        Float incrementHz;
        Double increment, period;
        bool gliding; // some sounding voice has not arrived
        bool moved;
    };

    [[gnu::always_inline]] Pitch loadPitch() const
    {
        const Double base = voices_.load(bank_.baseHz);
        const Float target = voices_.load(bank_.hzTarget);
        const Float drift = voices_.load(bank_.drift);
        const Float wow = voices_.load(bank_.wowCents);
        return {base,
                target,
                drift,
                wow,
                c_.pitchLfoCents == 0.0f ? steadyRatio(offsetCents(drift, wow, run_.lfo[0])) : Float{},
                base,
                toDouble(target),
                voices_.load(bank_.incrementHz),
                voices_.load(bank_.increment),
                voices_.load(bank_.period),
                laneBits(voices_.ofSounding(toFloat(base) != target)) != 0,
                false};
    }

    // The pitch offsets in cents: LFO, drift, wow, tilt. The LFO's value is one frame's, or four
    // frames' in lanes for one voice.
    template <class L> [[gnu::always_inline]] auto offsetCents(Float drift, Float wow, L lfo) const
    {
        return c_.pitchLfoCents * lfo + drift + wow + c_.tiltCents;
    }

    // 2^(cents / 1200) as a float, in lanes and inline for a pitch that moves every frame; the very
    // float of the library's exp2f (exp2OfFloat). Offsets far beyond any the controls reach are held
    // at ±100 octaves, within its range.
    template <class F> [[gnu::always_inline]] static F pitchRatio(F cents)
    {
        const F x = cents / 1200.0f;
        const F held = select(x > 100.0f, splat<F>(100.0f), select(x < -100.0f, splat<F>(-100.0f), x));
        return toFloat(exp2OfFloat(toDouble(held)));
    }

    // The factor of offsets that hold for the pass, worked out again only where they moved since the
    // factor kept in the bank was.
    [[gnu::always_inline]] Float steadyRatio(Float cents) const
    {
        if (laneBits(cents != voices_.load(bank_.steadyCents)) == 0) return voices_.load(bank_.steadyRatio);
        const Float ratio = pitchRatio(cents);
        voices_.store(bank_.steadyCents, cents);
        voices_.store(bank_.steadyRatio, ratio);
        return ratio;
    }

    // The factor of the offsets on each frame of the pass, under the pitch LFO: for the four lanes a
    // frame at a time; for one voice four frames at a time in the lanes, from the LFO's values padded
    // to a whole number of fours.
    [[gnu::always_inline]] void lfoRatios(const Pitch& p, Frames<Float>& ratio) const
    {
        const auto ratioOf = [&](auto lfo) { return pitchRatio(offsetCents(p.drift, p.wow, lfo)); };
        if constexpr (std::is_same_v<Float, float>)
        {
            Frames<float> lfo{};
            std::copy_n(run_.lfo, run_.frames, lfo.begin());
            static_assert(VoiceRun::maxFrames % 4 == 0);
            for (int j = 0; j < run_.frames; j += 4)
            {
                Float4 four;
                std::memcpy(&four, &lfo[j], sizeof four);
                const Float4 r = ratioOf(four);
                std::memcpy(&ratio[j], &r, sizeof r);
            }
        }
        else
            for (int j = 0; j < run_.frames; ++j)
                ratio[j] = ratioOf(run_.lfo[j]);
    }

    [[gnu::always_inline]] void keepPitch(Pitch& p)
    {
        // Arrived: the base takes its target's value, and the next pass finds the pitch steady.
        if (p.gliding) p.base = select(doubleMask(toFloat(p.base) == p.target), p.targetDouble, p.base);
        voices_.keep(bank_.baseHz, p.base, p.baseBefore);
        if (!p.moved) return;
        voices_.store(bank_.incrementHz, p.incrementHz);
        voices_.store(bank_.increment, p.increment);
        voices_.store(bank_.period, p.period);
    }

    // One frame of the glide towards the target, times the offsets' factor: the frame's frequency.
    // Voices that have arrived sound their target.
    [[gnu::always_inline]] Float glideStep(Pitch& p, Float ratio) const
    {
        if (!p.gliding) return voices_.sounding(ratio * p.target, 440.0f);
        p.base = p.base + (p.targetDouble - p.base) * static_cast<double>(c_.glideCoef);
        return voices_.sounding(ratio * toFloat(p.base), 440.0f);
    }

    // The first frame of a steady pass: its frequency, and the phase increment with its reciprocal,
    // divided out again only where the pitch moved since the last pass.
    [[gnu::always_inline]] void steadyPitchStep(Pitch& p, Float& hz, Increment<Double>& dt) const
    {
        hz = glideStep(p, p.ratio);
        if (laneBits(hz != p.incrementHz) != 0)
        {
            const auto rate = static_cast<double>(run_.sampleRate);
            const Double hzD = toDouble(hz);
            p.incrementHz = hz;
            p.increment = hzD / rate;
            p.period = rate / hzD;
            p.moved = true;
        }
        dt = makeIncrement(p.increment, p.period);
    }

    // The phase increments of a moving pitch and their reciprocals, frame by frame, for the four
    // lanes; for one voice two frames at a time in the lanes. The same divisions as a steady pass's,
    // so the same bits.
    [[gnu::always_inline]] void movingIncrements(int frames, const Frames<Float>& hz,
                                                 Frames<Increment<Double>>& dt, Pitch& p) const
    {
        const auto rate = static_cast<double>(run_.sampleRate);
        int j = 0;
        if constexpr (std::is_same_v<Float, float>)
            for (; j + 1 < frames; j += 2)
            {
                const Double2 two{hz[j], hz[j + 1]};
                const Double2 increment = two / rate;
                const Double2 period = rate / two;
                dt[j] = makeIncrement(increment[0], period[0]);
                dt[j + 1] = makeIncrement(increment[1], period[1]);
            }
        for (; j < frames; ++j)
        {
            const Double one = toDouble(hz[j]);
            dt[j] = makeIncrement(one / rate, rate / one);
        }
        p.incrementHz = hz[frames - 1];
        p.increment = dt[frames - 1].d;
        p.period = dt[frames - 1].invD;
        p.moved = true;
    }

    // The envelope frame by frame, and beside it the pitch: the first frame's copied for a steady
    // pitch, else the glide times each frame's factor. Steady is a bool, or a constant type for a loop
    // of each kind.
    template <class Steady>
    [[gnu::always_inline]] Ending envelope(Frames<Float>& envBefore, Frames<Float>& gain, Frames<Float>& hz,
                                           Frames<Increment<Double>>& dt, Pitch& pitch,
                                           const Frames<Float>& ratio, Steady steadyPitch)
    {
        Envelope env = loadEnvelope();
        Mask stays = envelopeAndGainStep(env, envBefore[0], gain[0]);
        const bool steadyEnvelope = env.unmoved();
        int j = 1;
        for (; j < run_.frames && !voices_.endsRun(stays); ++j)
        {
            if (steadyEnvelope)
            {
                envBefore[j] = envBefore[0];
                gain[j] = gain[0];
            }
            else
                stays = envelopeAndGainStep(env, envBefore[j], gain[j]);
            if (steadyPitch)
            {
                hz[j] = hz[0];
                dt[j] = dt[0];
            }
            else
                hz[j] = glideStep(pitch, ratio[j]);
        }
        keepEnvelope(env);
        return {j, stays};
    }

    [[gnu::always_inline]] void sampleSource(int frames, const Frames<Float>& hz, Frames<Float>& out)
    {
        for (int j = 0; j < frames; ++j)
            out[j] = voices_.perVoice(
                [this](int v, float h)
                { return sampleVoiceSource(bank_, v, c_, *run_.sample, h, run_.sampleRate, run_.in); },
                hz[j]);
    }

    // The oscillators' phases: the centre and the fat spread's two copies.
    struct Phases
    {
        Double centre, up, down;
    };

    // The filter: the two stages' gains (they follow g and the damping and are set with them:
    // VoiceBank::setFilter) and integrator states.
    struct FilterState
    {
        Float a11, a12, a13, a21, a22, a23;
        Float s11, s12, s21, s22;
    };

    [[gnu::always_inline]] Phases loadPhases() const
    {
        return {voices_.load(bank_.phase), voices_.load(bank_.phaseUp), voices_.load(bank_.phaseDn)};
    }

    [[gnu::always_inline]] void keepPhases(const Phases& now, const Phases& before)
    {
        voices_.keep(bank_.phase, now.centre, before.centre);
        if (!c_.fatOn) return;
        voices_.keep(bank_.phaseUp, now.up, before.up);
        voices_.keep(bank_.phaseDn, now.down, before.down);
    }

    [[gnu::always_inline]] FilterState loadFilter() const
    {
        return {voices_.load(bank_.f1a1),  voices_.load(bank_.f1a2),  voices_.load(bank_.f1a3),
                voices_.load(bank_.f2a1),  voices_.load(bank_.f2a2),  voices_.load(bank_.f2a3),
                voices_.load(bank_.f1ic1), voices_.load(bank_.f1ic2), voices_.load(bank_.f2ic1),
                voices_.load(bank_.f2ic2)};
    }

    [[gnu::always_inline]] void keepFilter(const FilterState& now, const FilterState& before)
    {
        voices_.keep(bank_.f1ic1, now.s11, before.s11);
        voices_.keep(bank_.f1ic2, now.s12, before.s12);
        voices_.keep(bank_.f2ic1, now.s21, before.s21);
        voices_.keep(bank_.f2ic2, now.s22, before.s22);
    }

    // The audio of one voice in one loop: the sources of the frames ahead overlap with the filter's
    // long chain of dependent steps.
    [[gnu::always_inline]] void audioInOneLoop(int frames, const Frames<Increment<Double>>& dt,
                                               const Frames<Float>& envBefore, const Frames<Float>& source,
                                               const Frames<Float>& gain, float* mix)
    {
        const Phases phasesBefore = loadPhases();
        const Double subBefore = voices_.load(bank_.phaseSub);
        const auto rngBefore = voices_.load(bank_.rng);
        const FilterState filterBefore = loadFilter();
        Phases phases = phasesBefore;
        Double sub = subBefore;
        auto rng = rngBefore;
        FilterState f = filterBefore;
        const Float level = voices_.load(bank_.level);
        for (int j = 0; j < frames; ++j)
        {
            const Float src =
                run_.sample ? source[j] : oscillatorStep(phases, dt[j], envBefore[j], run_.lfo[j]);
            const Float x = src + subStep(sub, dt[j]) + noiseStep(rng);
            mix[j] += voices_.sum(filterStep(f, x) * gain[j] * level * 0.22f);
        }
        if (!run_.sample) keepPhases(phases, phasesBefore);
        voices_.keep(bank_.phaseSub, sub, subBefore);
        voices_.keep(bank_.rng, rng, rngBefore);
        keepFilter(f, filterBefore);
    }

    // The audio of the four lanes, a loop per stage: they take twice the registers (the doubles in
    // halves), and one loop for all would spill.
    [[gnu::always_inline]] void audioInStages(int frames, const Frames<Increment<Double>>& dt,
                                              const Frames<Float>& envBefore, const Frames<Float>& source,
                                              const Frames<Float>& gain, float* mix)
    {
        Frames<Float> x = source;
        if (!run_.sample)
        {
            const Phases before = loadPhases();
            Phases phases = before;
            for (int j = 0; j < frames; ++j)
                x[j] = oscillatorStep(phases, dt[j], envBefore[j], run_.lfo[j]);
            keepPhases(phases, before);
        }
        const Double subBefore = voices_.load(bank_.phaseSub);
        Double sub = subBefore;
        for (int j = 0; j < frames; ++j)
            x[j] = x[j] + subStep(sub, dt[j]);
        voices_.keep(bank_.phaseSub, sub, subBefore);
        const auto rngBefore = voices_.load(bank_.rng);
        auto rng = rngBefore;
        for (int j = 0; j < frames; ++j)
            x[j] = x[j] + noiseStep(rng);
        voices_.keep(bank_.rng, rng, rngBefore);
        const FilterState filterBefore = loadFilter();
        FilterState f = filterBefore;
        for (int j = 0; j < frames; ++j)
            x[j] = filterStep(f, x[j]);
        keepFilter(f, filterBefore);
        const Float level = voices_.load(bank_.level);
        for (int j = 0; j < frames; ++j)
            mix[j] += voices_.sum(x[j] * gain[j] * level * 0.22f);
    }

    // Saw and pulse, with the two detuned copies of the fat spread when it is on.
    [[gnu::always_inline]] Float oscillatorStep(Phases& p, const Increment<Double>& dt, Float envBefore,
                                                float lfo) const
    {
        const Double pw = toDouble(pulseWidth(envBefore, lfo));
        p.centre = wrapPhase(p.centre + dt.d);
        const Float centre = stack(p.centre, dt, pw);
        if (!c_.fatOn) return centre;
        const Increment<Double> upper = scaled(dt, c_.fatUpRatio, c_.fatUpPeriodRatio);
        const Increment<Double> lower = scaled(dt, c_.fatDownRatio, c_.fatDownPeriodRatio);
        p.up = wrapPhase(p.up + upper.d);
        p.down = wrapPhase(p.down + lower.d);
        const Float sides = stack(p.up, upper, pw) + stack(p.down, lower, pw);
        return (centre + c_.fatSideGain * sides) * c_.fatNormGain;
    }

    // The pulse width: fixed, or swept by the LFO or the envelope, kept within 4…96 %.
    [[gnu::always_inline]] Float pulseWidth(Float envBefore, float lfo) const
    {
        if (run_.in.pulseOn != 1) return splat<Float>(0.5f);
        Float pw;
        if (run_.in.pwmSrc == 2)
            pw = 0.5f - envBefore * c_.pulseWidthEnvDepth;
        else if (run_.in.pwmSrc == 0)
            pw = splat<Float>(lfo * c_.pulseWidthLfoDepth + 0.5f);
        else
            pw = splat<Float>(c_.pulseWidth);
        return select(pw < 0.04f, splat<Float>(0.04f), select(pw > 0.96f, splat<Float>(0.96f), pw));
    }

    // One oscillator copy: its saw and its pulse, the pulse as the saw less a saw shifted by the width.
    [[gnu::always_inline]] Float stack(Double p, const Increment<Double>& k, Double pw) const
    {
        const Float s = bandLimitedSaw(p, k);
        const Float o = run_.in.sawOn == 1 ? c_.sawGain * s : Float{};
        if (run_.in.pulseOn != 1) return o;
        const Double shifted = p + pw;
        const Double p2 = shifted - select(shifted >= 1.0, splat<Double>(1.0), Double{});
        return o + c_.pulseGain * (s - bandLimitedSaw(p2, k));
    }

    // Sub oscillator: a band-limited square an octave down.
    [[gnu::always_inline]] Float subStep(Double& phase, const Increment<Double>& dt) const
    {
        const Increment<Double> ds = scaled(dt, 0.5, 2.0);
        phase = wrapPhase(phase + ds.d);
        return toFloat(bandLimitedSquare(phase, ds)) * c_.subGain;
    }

    template <class U> [[gnu::always_inline]] Float noiseStep(U& rng) const
    {
        rng = voiceRandomStep(rng);
        return voiceRandomValue(rng) * c_.noiseGain;
    }

    // Drive, then the four-pole low-pass: two trapezoidal state-variable stages sharing g.
    [[gnu::always_inline]] Float filterStep(FilterState& f, Float input) const
    {
        const Float y1 = svf(drive(input), f.a11, f.a12, f.a13, f.s11, f.s12);
        return svf(y1, f.a21, f.a22, f.a23, f.s21, f.s22);
    }

    [[gnu::always_inline]] Float drive(Float m) const
    {
        if (!c_.driveOn) return m;
        return toFloat(tanhOf(toDouble(m * c_.driveGain))) * c_.driveNormGain;
    }

    [[gnu::always_inline]] static Float svf(Float input, Float a1, Float a2, Float a3, Float& ic1, Float& ic2)
    {
        const Float d = input - ic2;
        const Float band = a1 * ic1 + a2 * d;
        const Float low = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        return low;
    }

    VoiceBank& bank_;
    const EngineControls& c_;
    const Voices& voices_;
    const VoiceRun& run_;
};

} // namespace q51
