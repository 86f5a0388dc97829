// One voice sample, scalar: oscillators or sample voice, sub, noise, envelope, drive, filter and
// amplifier. This is the reference the four-lane voices (EngineVoiceLanes.cpp) are tested against.
#include <algorithm>
#include <cmath>

#include "dsp/FastMath.h"
#include "dsp/OscillatorShapes.h"
#include "dsp/SampleLoop.h"
#include "dsp/SynthEngine.h"
#include "dsp/VoiceRandom.h"

namespace q51
{

float SynthEngine::sampleSource(int v, const SampleVoiceData& sample, float hz, float sr,
                                const VoiceInputs& in)
{
    VoiceBank& vb = voices_;
    const EngineControls& c = c_;
    const float* x = sample.frames.data();
    const auto n = static_cast<std::int64_t>(sample.frames.size());
    double pos = vb.smpPos[v];
    double step = (sample.sampleRate / static_cast<double>(sr)) *
                  (static_cast<double>(hz) / std::max(static_cast<double>(in.smpRootHz), 1.0));
    if (!(step >= 0.0) || !std::isfinite(step)) step = 0.0;
    const auto read = [&](std::int64_t i, float f)
    {
        const std::int64_t j = i + 1 < n ? i + 1 : i;
        return x[i] + (x[j] - x[i]) * f;
    };
    const auto grit = [&](float s)
    {
        if (!c.gritOn) return s;
        if (++vb.gritAcc[v] >= c.gritHoldSamples)
        {
            vb.gritAcc[v] = 0;
            s = std::floor(s / c.gritStep) * c.gritStep;
            vb.gritVal[v] = s;
            return s;
        }
        return vb.gritVal[v];
    };
    float out = 0.0f;
    if (in.smpLoop == 1)
    {
        const SampleLoop loop =
            sampleLoop(n, in.smpLoopA, in.smpLoopB, in.smpWander, vb.wandCur[v], sample.sampleRate);
        const auto a = static_cast<double>(loop.a);
        const auto b = static_cast<double>(loop.b);
        const auto length = static_cast<double>(loop.length);
        if (pos >= b) pos = a + std::fmod(pos - a, length);
        const auto i = static_cast<std::int64_t>(pos);
        const auto f = static_cast<float>(pos - static_cast<double>(i));
        float s = read(i, f);
        const std::int64_t fadeStart = loop.b - loop.xf;
        if (loop.xf > 0 && i >= fadeStart)
        {
            const std::int64_t i2 = loop.a + i - fadeStart;
            const std::int64_t j2 = std::min(i2 + 1, n - 1);
            const float s2 = x[i2] + (x[j2] - x[i2]) * f;
            s += (s2 - s) *
                 static_cast<float>((pos - static_cast<double>(fadeStart)) / static_cast<double>(loop.xf));
        }
        out = grit(s) * 0.5f;
        pos += step;
        if (pos >= b) pos -= length;
    }
    else if (pos < static_cast<double>(n))
    {
        const auto i = static_cast<std::int64_t>(pos);
        out = grit(read(i, static_cast<float>(pos - static_cast<double>(i)))) * 0.5f;
        pos += step;
    }
    vb.smpPos[v] = pos;
    return out;
}

float SynthEngine::renderVoice(int v, const SampleVoiceData* sample, float lfo, float sr,
                               const VoiceInputs& in)
{
    VoiceBank& vb = voices_;
    const EngineControls& c = c_;

    // Glide and pitch.
    float baseHz = vb.baseHz[v];
    baseHz += (vb.hzTarget[v] - baseHz) * c.glideCoef;
    vb.baseHz[v] = baseHz;
    const float cents = c.pitchLfoCents * lfo + vb.drift[v] + vb.wowCents[v] + c.tiltCents;
    const float hz = vb.pitchFactor(v, cents) * baseHz;
    const double dt = static_cast<double>(hz) / static_cast<double>(sr);
    const double invDt = static_cast<double>(sr) / static_cast<double>(hz);
    const float envBefore = vb.envLevel[v];

    float source = 0.0f;
    if (playsSample(sample))
        source = sampleSource(v, *sample, hz, sr, in);
    else
    {
        const double ph = wrapPhase(vb.phase[v] + dt);
        vb.phase[v] = ph;
        float pw = 0.5f;
        if (in.pulseOn == 1)
        {
            if (in.pwmSrc == 2)
                pw = 0.5f - envBefore * c.pulseWidthEnvDepth;
            else if (in.pwmSrc == 0)
                pw = lfo * c.pulseWidthLfoDepth + 0.5f;
            else
                pw = c.pulseWidth;
            pw = std::clamp(pw, 0.04f, 0.96f);
        }
        const auto stack = [&](double p, double d, double invD)
        {
            const float s = saw(p, d, invD);
            float o = in.sawOn == 1 ? c.sawGain * s : 0.0f;
            if (in.pulseOn == 1)
            {
                double p2 = p + pw;
                if (p2 >= 1.0) p2 -= 1.0;
                o += c.pulseGain * (s - saw(p2, d, invD));
            }
            return o;
        };
        float osc = stack(ph, dt, invDt);
        if (c.fatOn)
        {
            const double dUp = dt * c.fatUpRatio;
            const double dDn = dt * c.fatDownRatio;
            const double up = wrapPhase(vb.phaseUp[v] + dUp);
            const double dn = wrapPhase(vb.phaseDn[v] + dDn);
            vb.phaseUp[v] = up;
            vb.phaseDn[v] = dn;
            osc = (osc + c.fatSideGain * (stack(up, dUp, invDt * c.fatUpPeriodRatio) +
                                          stack(dn, dDn, invDt * c.fatDownPeriodRatio))) *
                  c.fatNormGain;
        }
        source = osc;
    }

    // Sub oscillator: a band-limited square an octave down.
    const double ds = dt * 0.5;
    const double invDs = invDt * 2.0;
    const double sp = wrapPhase(vb.phaseSub[v] + ds);
    vb.phaseSub[v] = sp;
    const double q = (sp < 0.5 ? 1.0 : -1.0) + blep(sp, ds, invDs) - blep(wrapPhase(sp + 0.5), ds, invDs);
    const float sub = static_cast<float>(q) * c.subGain;

    vb.rng[v] = voiceRandomStep(vb.rng[v]);
    const float noise = voiceRandomValue(vb.rng[v]) * c.noiseGain;

    // Envelope.
    float env = vb.envLevel[v];
    EnvelopeStage stage = vb.envStage[v];
    switch (stage)
    {
    case EnvelopeStage::attack:
        env += (1.22f - env) * c.attackCoef;
        if (env >= 1.0f)
        {
            stage = EnvelopeStage::decay;
            env = 1.0f;
        }
        break;
    case EnvelopeStage::decay:
        env += (c.sustainLevel - env) * c.decayCoef;
        break;
    case EnvelopeStage::release:
        env += (0.0f - env) * c.releaseCoef;
        if (env < 0.0004f)
        {
            stage = EnvelopeStage::idle;
            env = 0.0f;
        }
        break;
    default:
        break;
    }
    vb.envLevel[v] = env;
    vb.envStage[v] = stage;

    float m = source + sub + noise;
    if (c.driveOn) m = tanhApprox(m * c.driveGain) * c.driveNormGain;

    // Four-pole low-pass: two trapezoidal state-variable stages sharing g; their gains follow g and
    // the damping and are set with them (VoiceBank::setFilter).
    const auto svf = [](float input, float a1, float a2, float a3, float& ic1, float& ic2)
    {
        const float d = input - ic2;
        const float band = a1 * ic1 + a2 * d;
        const float low = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        return low;
    };
    const float y1 = svf(m, vb.f1a1[v], vb.f1a2[v], vb.f1a3[v], vb.f1ic1[v], vb.f1ic2[v]);
    const float y = svf(y1, vb.f2a1[v], vb.f2a2[v], vb.f2a3[v], vb.f2ic1[v], vb.f2ic2[v]);

    const bool gate = vb.gate[v];
    vb.gateAmp[v] += ((gate ? 1.0f : 0.0f) - vb.gateAmp[v]) * 0.004f;

    float amp;
    bool stays;
    if (in.vcaMode != 0)
    {
        amp = vb.gateAmp[v];
        stays = gate || amp >= 0.0004f;
    }
    else
    {
        amp = env;
        stays = stage != EnvelopeStage::idle || gate;
    }
    if (!stays) vb.active[v] = false;
    return y * amp * vb.level[v] * 0.22f;
}

} // namespace q51
