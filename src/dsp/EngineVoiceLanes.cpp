// The four voices, one sample, all lanes at once: the same operations as the scalar reference
// (EngineVoiceRender.cpp) in the same order, on four float lanes and two halves of two double lanes.
// Lanes that are not active compute too but keep their state: stores are masked by the lanes'
// activity unless all four sound.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "dsp/FastMath.h"
#include "dsp/LaneTypes.h"
#include "dsp/OscillatorShapes.h"
#include "dsp/SynthEngine.h"

namespace q51
{
namespace
{
constexpr int lanes = VoiceBank::lanes;

// A phase increment per lane with what the step residual needs of it.
struct Increment
{
    DoubleLanes d, invD, oneMinusD;
};

Increment increment(const DoubleLanes& d, const DoubleLanes& invD)
{
    return {d, invD, {1.0 - d[0], 1.0 - d[1]}};
}

Increment scaled(const Increment& x, double by, double invBy)
{
    return increment({x.d[0] * by, x.d[1] * by}, {x.invD[0] * invBy, x.invD[1] * invBy});
}

// Which lanes sound. Stores keep the old value in silent lanes; when All, every lane sounds and the
// masked stores reduce to plain ones.
template <bool All> struct Sounding
{
    Int4 on;
    std::array<Long2, 2> halves;

    template <class V> V keep(V fresh, V old) const
    {
        if constexpr (All)
            return fresh;
        else
            return select(on, fresh, old);
    }
    Double2 keep(int h, Double2 fresh, Double2 old) const
    {
        if constexpr (All)
            return fresh;
        else
            return select(halves[static_cast<std::size_t>(h)], fresh, old);
    }
};

// Advances a phase by its increment and wraps it; silent lanes keep theirs.
template <bool All>
inline DoubleLanes advance(std::array<double, lanes>& phase, const DoubleLanes& step, const Sounding<All>& on)
{
    DoubleLanes p = loadLanes(phase);
    DoubleLanes kept = p;
    for (int h = 0; h < 2; ++h)
    {
        p[h] = wrapPhase(p[h] + step[h]);
        kept[h] = on.keep(h, p[h], kept[h]);
    }
    storeLanes(phase, kept);
    return p;
}

// The saw of four phases, rounded to float; the step residual only where some lane needs it.
inline Float4 sawLanes(const DoubleLanes& p, const Increment& k)
{
    DoubleLanes s;
    for (int h = 0; h < 2; ++h)
        s[h] = nearStep(p[h], k.d[h], k.oneMinusD[h]) != 0 ? sawShape(p[h], k.d[h], k.invD[h])
                                                           : 2.0 * p[h] - 1.0;
    return toFloat(s);
}

// One oscillator copy's saw and pulse sum, as the scalar voice's stack.
struct StackShape
{
    float sawGain;
    float pulseGain;
    bool sawOn, pulseOn;
};

inline Float4 stackLanes(const StackShape& shape, const DoubleLanes& p, const Increment& k,
                         const DoubleLanes& pw)
{
    const Float4 s = sawLanes(p, k);
    const Float4 o = shape.sawOn ? shape.sawGain * s : Float4{}; // the switches hold for every lane
    if (!shape.pulseOn) return o;
    DoubleLanes p2;
    for (int h = 0; h < 2; ++h)
    {
        const Double2 shifted = p[h] + pw[h];
        p2[h] = shifted - select(shifted >= 1.0, splat<Double2>(1.0), Double2{});
    }
    return o + shape.pulseGain * (s - sawLanes(p2, k));
}
} // namespace

float SynthEngine::renderVoiceLanes(const SampleVoiceData* sample, float lfo, float sr, const VoiceInputs& in)
{
    const Int4 on = laneMask(voices_.active);
    if (on[0] & on[1] & on[2] & on[3])
        return renderLanes(Sounding<true>{on, halves(on)}, sample, lfo, sr, in);
    if (on[0] | on[1] | on[2] | on[3])
        return renderLanes(Sounding<false>{on, halves(on)}, sample, lfo, sr, in);
    return 0.0f;
}

template <class Lanes>
float SynthEngine::renderLanes(const Lanes& sounding, const SampleVoiceData* sample, float lfo, float sr,
                               const VoiceInputs& in)
{
    VoiceBank& vb = voices_;
    const EngineControls& c = c_;
    const Int4 on = sounding.on;
    const Float4 gate = select(laneMask(vb.gate), Float4{} + 1.0f, Float4{});

    // Glide and pitch; the pitch factor is cached per lane and recomputed only when its offset moves.
    const Float4 base = loadLanes(vb.baseHz);
    const Float4 glided = base + (loadLanes(vb.hzTarget) - base) * c.glideCoef;
    storeLanes(vb.baseHz, sounding.keep(glided, base));
    const Float4 cents = c.pitchLfoCents * lfo + loadLanes(vb.drift) + loadLanes(vb.wowCents) + c.tiltCents;
    const Int4 offsetMoved = on & (cents != loadLanes(vb.pitchCents));
    if (offsetMoved[0] | offsetMoved[1] | offsetMoved[2] | offsetMoved[3])
        for (int v = 0; v < lanes; ++v)
            if (offsetMoved[v]) vb.pitchFactor(v, cents[v]);
    // Lanes that do not sound get a harmless pitch.
    const Float4 hz = select(on, loadLanes(vb.pitchMult) * glided, Float4{} + 440.0f);
    const auto srD = static_cast<double>(sr);
    const DoubleLanes hzD = toDouble(hz);
    const Increment dt = increment({hzD[0] / srD, hzD[1] / srD}, {srD / hzD[0], srD / hzD[1]});
    const Float4 envBefore = loadLanes(vb.envLevel);

    // Source: the sample voice lane by lane, or the oscillators four wide.
    Float4 source{};
    if (playsSample(sample))
    {
        for (int v = 0; v < lanes; ++v)
            if (on[v]) source[v] = sampleSource(v, *sample, hz[v], sr, in);
    }
    else
    {
        Float4 pw = Float4{} + 0.5f;
        if (in.pulseOn == 1)
        {
            if (in.pwmSrc == 2)
                pw = 0.5f - envBefore * c.pulseWidthEnvDepth;
            else if (in.pwmSrc == 0)
                pw = Float4{} + (lfo * c.pulseWidthLfoDepth + 0.5f);
            else
                pw = Float4{} + c.pulseWidth;
            pw = select(pw < 0.04f, Float4{} + 0.04f, select(pw > 0.96f, Float4{} + 0.96f, pw));
        }
        const DoubleLanes pwD = toDouble(pw);
        const StackShape shape{c.sawGain, c.pulseGain, in.sawOn == 1, in.pulseOn == 1};
        const DoubleLanes ph = advance(vb.phase, dt.d, sounding);
        Float4 osc = stackLanes(shape, ph, dt, pwD);
        if (c.fatOn)
        {
            const Increment dUp = scaled(dt, c.fatUpRatio, c.fatUpPeriodRatio);
            const Increment dDn = scaled(dt, c.fatDownRatio, c.fatDownPeriodRatio);
            const DoubleLanes up = advance(vb.phaseUp, dUp.d, sounding);
            const DoubleLanes dn = advance(vb.phaseDn, dDn.d, sounding);
            const Float4 sides = stackLanes(shape, up, dUp, pwD) + stackLanes(shape, dn, dDn, pwD);
            osc = (osc + c.fatSideGain * sides) * c.fatNormGain;
        }
        source = osc;
    }

    // Sub oscillator: a band-limited square an octave down.
    const Increment ds = scaled(dt, 0.5, 2.0);
    const DoubleLanes sp = advance(vb.phaseSub, ds.d, sounding);
    DoubleLanes square;
    for (int h = 0; h < 2; ++h)
    {
        const Double2 level = select(sp[h] < 0.5, splat<Double2>(1.0), splat<Double2>(-1.0));
        const Double2 opposite = wrapPhase(sp[h] + 0.5);
        const Double2 d = ds.d[h], invD = ds.invD[h], oneMinusD = ds.oneMinusD[h];
        const bool edges = (nearStep(sp[h], d, oneMinusD) | nearStep(opposite, d, oneMinusD)) != 0;
        square[h] = edges ? level + blep(sp[h], d, invD) - blep(opposite, d, invD) : level;
    }
    const Float4 sub = toFloat(square) * c.subGain;

    // Noise: one step of each lane's generator.
    const UInt4 rngBefore = loadLanes(vb.rng);
    const UInt4 rng = rngBefore * 1664525u + 1013904223u;
    storeLanes(vb.rng, sounding.keep(rng, rngBefore));
    const Float4 noise =
        __builtin_convertvector(std::bit_cast<Int4>(rng), Float4) * (1.0f / 2147483648.0f) * c.noiseGain;

    // Envelope: stage 1 rises towards 1.22 and turns to 2 at 1; 2 follows the sustain; 3 falls and
    // ends below 0.0004; 0 (or anything else) holds.
    const Int4 stage = loadLanes(vb.envStage);
    const auto lane = [](EnvelopeStage s) { return static_cast<std::int32_t>(s); };
    const Int4 attack = stage == lane(EnvelopeStage::attack), decay = stage == lane(EnvelopeStage::decay),
               release = stage == lane(EnvelopeStage::release);
    const Float4 target =
        select(attack, Float4{} + 1.22f, select(decay, Float4{} + c.sustainLevel, Float4{}));
    const Float4 coef = select(attack, Float4{} + c.attackCoef,
                               select(decay, Float4{} + c.decayCoef, Float4{} + c.releaseCoef));
    const Float4 moved = envBefore + (target - envBefore) * coef;
    const Int4 peaked = attack & (moved >= 1.0f);
    const Int4 ended = release & (moved < 0.0004f);
    const Float4 env = select(peaked, Float4{} + 1.0f,
                              select(ended, Float4{}, select(attack | decay | release, moved, envBefore)));
    const Int4 nextStage = select(peaked, Int4{} + lane(EnvelopeStage::decay),
                                  select(ended, Int4{} + lane(EnvelopeStage::idle), stage));
    storeLanes(vb.envLevel, sounding.keep(env, envBefore));
    storeLanes(vb.envStage, sounding.keep(nextStage, stage));

    Float4 mix = source + sub + noise;
    if (c.driveOn)
    {
        DoubleLanes driven = toDouble(mix * c.driveGain);
        for (int h = 0; h < 2; ++h)
            driven[h] = tanhOfDouble(driven[h]);
        mix = toFloat(driven) * c.driveNormGain;
    }

    // Four-pole low-pass: two trapezoidal state-variable stages.
    const Float4 f1ic1 = loadLanes(vb.f1ic1), f1ic2 = loadLanes(vb.f1ic2);
    const Float4 f2ic1 = loadLanes(vb.f2ic1), f2ic2 = loadLanes(vb.f2ic2);
    const Float4 a11 = loadLanes(vb.f1a1), a12 = loadLanes(vb.f1a2), a13 = loadLanes(vb.f1a3);
    const Float4 a21 = loadLanes(vb.f2a1), a22 = loadLanes(vb.f2a2), a23 = loadLanes(vb.f2a3);
    const Float4 d1 = mix - f1ic2;
    const Float4 band1 = a11 * f1ic1 + a12 * d1;
    const Float4 low1 = f1ic2 + a12 * f1ic1 + a13 * d1;
    const Float4 d2 = low1 - f2ic2;
    const Float4 band2 = a21 * f2ic1 + a22 * d2;
    const Float4 low2 = f2ic2 + a22 * f2ic1 + a23 * d2;
    storeLanes(vb.f1ic1, sounding.keep(2.0f * band1 - f1ic1, f1ic1));
    storeLanes(vb.f1ic2, sounding.keep(2.0f * low1 - f1ic2, f1ic2));
    storeLanes(vb.f2ic1, sounding.keep(2.0f * band2 - f2ic1, f2ic1));
    storeLanes(vb.f2ic2, sounding.keep(2.0f * low2 - f2ic2, f2ic2));

    // Gate smoothing and amplifier.
    const Float4 gateAmpBefore = loadLanes(vb.gateAmp);
    const Float4 gateAmp = gateAmpBefore + (gate - gateAmpBefore) * 0.004f;
    storeLanes(vb.gateAmp, sounding.keep(gateAmp, gateAmpBefore));
    const Int4 gated = gate != 0.0f;
    Float4 amp;
    Int4 stays;
    if (in.vcaMode != 0)
    {
        amp = gateAmp;
        stays = gated | (gateAmp >= 0.0004f);
    }
    else
    {
        amp = env;
        stays = (nextStage != lane(EnvelopeStage::idle)) | gated;
    }
    const Float4 out = low2 * amp * loadLanes(vb.level) * 0.22f;

    // The sum in voice order, as the scalar path adds it.
    float m = 0.0f;
    for (int v = 0; v < lanes; ++v)
    {
        if (!on[v]) continue;
        m += out[v];
        if (!stays[v]) vb.active[v] = false;
    }
    return m;
}

} // namespace q51
