// Note handling and the per-sample voice: oscillators, sample voice, envelope, filter, amplifier.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/SampleLoop.h"
#include "dsp/SynthEngine.h"
#include "dsp/VoiceRandom.h"

namespace q51
{
namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

// Wraps a phase that has just been advanced; a single subtraction in every ordinary case, and still
// back in 0…1 when one increment exceeds a whole cycle.
double wrapPhase(double p)
{
    // Advancing by more than a whole cycle still lands in 0…1: 2.3 becomes 1.3 after the
    // subtraction, then 0.3 after the floor. Any input below 1 comes back unchanged.
    if (p >= 1.0)
    {
        p -= 1.0;
        if (p >= 1.0) p -= std::floor(p);
    }
    return p;
}

// Polynomial band-limited step residual at phase p with increment d.
double blep(double p, double d)
{
    // Just after the wrap (p < d), t runs 0…1 and the residual rises from −1 to 0. Just before it
    // (p > 1 − d), t runs −1…0 and (t + 1)² rises from 0 to 1. For d = 0.1 and p = 0.05: t = 0.5,
    // so the residual is 1 − 0.25 − 1 = −0.25.
    if (p < d)
    {
        const double t = p / d;
        return 2.0 * t - t * t - 1.0;
    }
    if (p > 1.0 - d)
    {
        const double t = (p - 1.0) / d;
        return t * t + 2.0 * t + 1.0;
    }
    return 0.0;
}

float saw(double p, double d)
{
    // The naive ramp minus the residual meets 0 from both sides of the wrap. At p = 0 it gives −1
    // − (−1) = 0, and as p nears 1 it gives 1 − 1 = 0, so the jump is spread over the samples
    // either side.
    return static_cast<float>((2.0 * p - 1.0) - blep(p, d));
}

// Cut-off limited to 25…18000 Hz; a value that is no number takes the low end.
float limitCutoff(float c)
{
    if (!(c >= 25.0f)) return 25.0f;
    // An infinite cut-off falls to the 18000 Hz end here.
    return std::min(c, 18000.0f);
}

// Indexed by the clamped dcoRange: 0 plays an octave down, 1 at pitch and 2 an octave up.
constexpr float rangeFactor[3] = {0.5f, 1.0f, 2.0f};
} // namespace

// ---- Note handling ----------------------------------------------------------------------------

float SynthEngine::noteHz(std::int32_t midi) const
{
    // Out-of-range switch positions play at the nearest footage; notes outside MIDI's range at its ends.
    const std::int32_t range = std::clamp(params.dcoRange.load(relaxed), 0, 2);
    const float note = static_cast<float>(std::clamp(midi, 0, 127));
    // Equal temperament from MIDI 69 at 440 Hz. Note 60 at range 1 gives 440·2^(−9/12) ≈ 261.6 Hz,
    // and at range 0 about 130.8 Hz.
    return 440.0f * std::exp2((note - 69.0f) / 12.0f) * rangeFactor[range];
}

float SynthEngine::nextDrift()
{
    const auto r = static_cast<float>(driftSource_() >> 40); // uniform 0 … 2^24 − 1
    // Maps the 24-bit draw onto −1.8…just under +1.8, which renderVoice adds as cents. For
    // example, r = 0 gives −1.8 and r = 2^23 gives 0.
    return 1.8f * (2.0f * r / 16777216.0f - 1.0f);
}

void SynthEngine::noteOn(std::int32_t midi, float vel)
{
    const Params& p = params;
    VoiceBank& vb = voices_;
    logNote(midi, true);

    // Voice choice runs in three steps: first a voice already on this note, so it is retriggered;
    // then the lowest-numbered inactive voice; then the voice with the smallest order stamp, which
    // was started earliest.
    int chosen = -1;
    for (int v = 0; v < voiceCount && chosen < 0; ++v)
        if (vb.active[v] && vb.midi[v] == midi) chosen = v;
    for (int v = 0; v < voiceCount && chosen < 0; ++v)
        if (!vb.active[v]) chosen = v;
    if (chosen < 0)
    {
        chosen = 0;
        for (int v = 1; v < voiceCount; ++v)
            if (vb.order[v] < vb.order[chosen]) chosen = v;
    }

    bool othersActive = false;
    for (int v = 0; v < voiceCount; ++v)
        if (v != chosen && vb.active[v]) othersActive = true;
    // The LFO amplitude restarts only when no other voice is active. A delay under 0.02 starts it
    // at full, otherwise at 0.
    if (!othersActive) lfoAmp_ = p.lfoDelay.load(relaxed) < 0.02f ? 1.0f : 0.0f;

    // The counter is bumped before stamping, so each note gets a larger order than every earlier
    // one.
    ++voiceOrderCounter_;
    const float hz = noteHz(midi);
    const bool wasActive = vb.active[chosen];
    // A retriggered voice glides from its current, partly glided pitch. A fresh voice starts at
    // the previous note's pitch only when glide exceeds 0.005 and a previous note exists;
    // otherwise it starts on the new pitch.
    float start = hz;
    if (wasActive)
        start = vb.baseHz[chosen];
    else if (p.glide.load(relaxed) > 0.005f && lastNoteHz_ > 0.0f)
        start = lastNoteHz_;
    lastNoteHz_ = hz;

    const float drift = nextDrift();
    // s is the voice's next random step, used for the wow phase and, on a retrigger, as the
    // generator's new state.
    const std::uint32_t s = voiceRandomStep(vb.rng[chosen]);
    if (wasActive)
        vb.rng[chosen] = s;
    else
    {
        // A fresh voice seeds its generator from the counter, so successive notes get different
        // noise. Its phases, envelope, gate smoothing and filter state start from zero, while a
        // retriggered voice keeps them and continues from its current level.
        vb.rng[chosen] = static_cast<std::uint32_t>(voiceOrderCounter_ * 2654435761ull + 1ull);
        vb.phase[chosen] = 0.0;
        vb.phaseSub[chosen] = 0.0;
        vb.envLevel[chosen] = 0.0f;
        vb.gateAmp[chosen] = 0.0f;
        vb.f1ic1[chosen] = vb.f1ic2[chosen] = vb.f2ic1[chosen] = vb.f2ic2[chosen] = 0.0f;
    }

    // Key tracking scales the cut-off by (hz/261.6)^(0.8·vcfKybd). With vcfKybd = 1 and hz =
    // 523.2, the factor is 2^0.8 ≈ 1.74.
    const float keyMult = std::pow(hz / 261.6f, p.vcfKybd.load(relaxed) * 0.8f);
    const float sr = sampleRate_;
    // vcfFreq 0 gives 35 Hz and vcfFreq 1 gives 35·512 = 17920 Hz, before key tracking and the
    // 25…18000 limit.
    const float fc = limitCutoff(std::exp2(p.vcfFreq.load(relaxed) * 9.0f) * 35.0f * keyMult);
    // The cut-off is capped at 0.45 of the sample rate, which keeps the tangent's argument below
    // π/2 and so keeps it finite. At 22050 Hz the cap is 9922.5 Hz.
    const float g = std::tan(std::min(fc, 0.45f * sr) * std::numbers::pi_v<float> / sr);
    // Damping falls from 2 at zero resonance to 0.1 at full resonance, but is floored at 0.12.
    const float k = std::max(2.0f - 1.9f * p.vcfRes.load(relaxed), 0.12f);

    vb.active[chosen] = true;
    vb.midi[chosen] = midi;
    vb.order[chosen] = voiceOrderCounter_;
    vb.gate[chosen] = true;
    vb.baseHz[chosen] = start;
    vb.hzTarget[chosen] = hz;
    vb.level[chosen] = vel;
    vb.drift[chosen] = drift;
    vb.smpPos[chosen] = 0.0;
    vb.wowPhase[chosen] = (voiceRandomValue(s) * 0.5f + 0.5f) * twoPi;
    // Stage 1 is the attack in renderVoice's envelope switch.
    vb.envStage[chosen] = 1;
    vb.g[chosen] = g;
    vb.k[chosen] = k;
    vb.keyMult[chosen] = keyMult;
}

void SynthEngine::noteOff(std::int32_t midi)
{
    VoiceBank& vb = voices_;
    for (int v = 0; v < voiceCount; ++v)
    {
        // Voices that are inactive, on another note or already released are skipped. Each voice
        // released here logs its own note-off.
        if (!vb.active[v] || vb.midi[v] != midi || !vb.gate[v]) continue;
        vb.gate[v] = false;
        // An idle envelope stays idle. Any other stage, attack included, moves to release.
        if (vb.envStage[v] != 0) vb.envStage[v] = 3;
        logNote(midi, false);
    }
}

void SynthEngine::retargetVoice(int index, std::int32_t midi)
{
    VoiceBank& vb = voices_;
    // Retargeting moves only the pitch target and key tracking; the glide, envelope and gate carry
    // on. This gives legato within one voice.
    if (index < 0 || index >= voiceCount || vb.midi[index] == midi) return;
    const std::int32_t old = vb.midi[index];
    const float hz = noteHz(midi);
    vb.midi[index] = midi;
    vb.hzTarget[index] = hz;
    vb.keyMult[index] = std::pow(hz / 261.6f, params.vcfKybd.load(relaxed) * 0.8f);
    lastNoteHz_ = hz;
    logNote(old, false);
    logNote(midi, true);
}

namespace
{
// Removes every occurrence of `midi`, closing the gaps; returns the new count.
std::int64_t removeAll(std::span<std::int32_t> held, std::int64_t count, std::int32_t midi)
{
    // The removal is stable. For [60, 62, 60, 64] with count 4, removing 60 leaves [62, 64] and
    // returns 2.
    std::int64_t kept = 0;
    for (std::int64_t i = 0; i < count; ++i)
        if (held[static_cast<std::size_t>(i)] != midi)
            held[static_cast<std::size_t>(kept++)] = held[static_cast<std::size_t>(i)];
    return kept;
}
} // namespace

void SynthEngine::soloNoteOn(std::int32_t midi, float vel)
{
    soloHeldCount_ = removeAll(soloHeld_, soloHeldCount_, midi);
    // The note moves to the top of the held stack. When the stack is full it still sounds but is
    // not remembered.
    if (soloHeldCount_ < heldCapacity) soloHeld_[static_cast<std::size_t>(soloHeldCount_++)] = midi;
    for (int v = 0; v < voiceCount; ++v)
    {
        // The first gated voice takes the new note legato; only when none is gated does a fresh
        // note start.
        if (voices_.active[v] && voices_.gate[v])
        {
            retargetVoice(v, midi);
            return;
        }
    }
    noteOn(midi, vel);
}

void SynthEngine::soloNoteOff(std::int32_t midi)
{
    soloHeldCount_ = removeAll(soloHeld_, soloHeldCount_, midi);
    int sounding = -1;
    for (int v = 0; v < voiceCount && sounding < 0; ++v)
        if (voices_.active[v] && voices_.gate[v] && voices_.midi[v] == midi) sounding = v;
    // Releasing a note that no gated voice is playing only drops it from the stack. Holding 60
    // then 64 and releasing 60 leaves 64 sounding.
    if (sounding < 0) return;
    if (soloHeldCount_ == 0)
        noteOff(midi);
    else
        retargetVoice(sounding, soloHeld_[static_cast<std::size_t>(soloHeldCount_ - 1)]);
}

void SynthEngine::arpNoteOn(std::int32_t midi)
{
    // Notes are ignored when the list is full or already contains them, so each note appears at
    // most once, in press order.
    if (arpHeldCount_ >= heldCapacity) return;
    for (std::int64_t i = 0; i < arpHeldCount_; ++i)
        if (arpHeld_[static_cast<std::size_t>(i)] == midi) return;
    arpHeld_[static_cast<std::size_t>(arpHeldCount_++)] = midi;
}

void SynthEngine::arpNoteOff(std::int32_t midi)
{
    for (std::int64_t i = 0; i < arpHeldCount_; ++i)
    {
        if (arpHeld_[static_cast<std::size_t>(i)] != midi) continue;
        // The later entries shift down one place, keeping the press order.
        std::copy(arpHeld_.begin() + i + 1, arpHeld_.begin() + arpHeldCount_, arpHeld_.begin() + i);
        --arpHeldCount_;
        return;
    }
}

void SynthEngine::releasePatternNotes()
{
    for (std::int64_t i = 0; i < patSoundingCount_; ++i)
        noteOff(patSoundingNotes_[static_cast<std::size_t>(i)]);
    patSoundingCount_ = 0;
}

// ---- One voice sample ---------------------------------------------------------------------------

float SynthEngine::renderVoice(int v, const SampleVoiceData* sample, float lfo, float sr,
                               const VoiceInputs& in)
{
    VoiceBank& vb = voices_;
    const EngineControls& c = c_;

    // Glide and pitch.
    float baseHz = vb.baseHz[v];
    // A one-pole glide moves baseHz a fixed fraction of the remaining distance to the target each
    // sample.
    baseHz += (vb.hzTarget[v] - baseHz) * c.cGlideCoef;
    vb.baseHz[v] = baseHz;
    const float cents = c.cPitchLfoCents * lfo + vb.drift[v] + vb.wowCents[v] + c.cTiltCents;
    // The pitch offset in cents is turned into a factor. For example, 1200 cents doubles the pitch
    // and −1200 halves it.
    const float hz = std::exp2(cents / 1200.0f) * baseHz;
    const double dt = static_cast<double>(hz) / static_cast<double>(sr);
    const float envBefore = vb.envLevel[v];

    float source = 0.0f;
    // Samples shorter than 65 frames fall back to the oscillators.
    if (sample && sample->frames.size() >= 65)
    {
        const float* x = sample->frames.data();
        const auto n = static_cast<std::int64_t>(sample->frames.size());
        double pos = vb.smpPos[v];
        // The step is the ratio of sample rates times the ratio of pitch to root, with the root
        // floored at 1 Hz. A 44100 Hz sample at 48000 Hz played an octave above its root steps ≈
        // 1.84 frames per output sample.
        double step = (sample->sampleRate / static_cast<double>(sr)) *
                      (static_cast<double>(hz) / std::max(static_cast<double>(in.smpRootHz), 1.0));
        // A negative or non-finite step freezes the read position.
        if (!(step >= 0.0) || !std::isfinite(step)) step = 0.0;
        const auto read = [&](std::int64_t i, float f)
        {
            // On the last frame, the interpolation reads that frame twice.
            const std::int64_t j = i + 1 < n ? i + 1 : i;
            return x[i] + (x[j] - x[i]) * f;
        };
        const auto grit = [&](float s)
        {
            if (!c.cGritOn) return s;
            // Grit holds the sample for cGritHold calls, then takes a new value rounded down to a
            // multiple of cGritStep. Between updates the held value is returned.
            if (++vb.gritAcc[v] >= c.cGritHold)
            {
                vb.gritAcc[v] = 0;
                s = std::floor(s / c.cGritStep) * c.cGritStep;
                vb.gritVal[v] = s;
                return s;
            }
            return vb.gritVal[v];
        };
        if (in.smpLoop == 1)
        {
            const SampleLoop loop =
                sampleLoop(n, in.smpLoopA, in.smpLoopB, in.smpWander, vb.wandCur[v], sample->sampleRate);
            const auto a = static_cast<double>(loop.a);
            const auto b = static_cast<double>(loop.b);
            const auto length = static_cast<double>(loop.length);
            // A position at or past the loop end is folded back into a…b.
            if (pos >= b) pos = a + std::fmod(pos - a, length);
            const auto i = static_cast<std::int64_t>(pos);
            const auto f = static_cast<float>(pos - static_cast<double>(i));
            float s = read(i, f);
            const std::int64_t fadeStart = loop.b - loop.xf;
            // Over the last xf frames before b, the output blends towards the matching frames
            // after a. For a = 100, b = 1000, xf = 50 and pos = 990, it reads frame 140 with
            // weight 0.8.
            if (loop.xf > 0 && i >= fadeStart)
            {
                const std::int64_t i2 = loop.a + i - fadeStart;
                const std::int64_t j2 = std::min(i2 + 1, n - 1);
                const float s2 = x[i2] + (x[j2] - x[i2]) * f;
                s += (s2 - s) * static_cast<float>((pos - static_cast<double>(fadeStart)) /
                                                   static_cast<double>(loop.xf));
            }
            source = grit(s) * 0.5f;
            pos += step;
            if (pos >= b) pos -= length;
        }
        else if (pos < static_cast<double>(n))
        {
            const auto i = static_cast<std::int64_t>(pos);
            source = grit(read(i, static_cast<float>(pos - static_cast<double>(i)))) * 0.5f;
            pos += step;
        }
        vb.smpPos[v] = pos;
    }
    else
    {
        const double ph = wrapPhase(vb.phase[v] + dt);
        vb.phase[v] = ph;
        float pw = 0.5f;
        if (in.pulseOn == 1)
        {
            // Source 2 narrows the pulse as the envelope rises, source 0 follows the LFO, and any
            // other value uses the fixed width. All three are clamped to 0.04…0.96.
            if (in.pwmSrc == 2)
                pw = 0.5f - envBefore * c.cPWEnvAmt;
            else if (in.pwmSrc == 0)
                pw = lfo * c.cPWLfoAmt + 0.5f;
            else
                pw = c.cPW;
            pw = std::clamp(pw, 0.04f, 0.96f);
        }
        const auto stack = [&](double p, double d)
        {
            float o = in.sawOn == 1 ? c.cSawGain * saw(p, d) : 0.0f;
            if (in.pulseOn == 1)
            {
                double p2 = p + pw;
                if (p2 >= 1.0) p2 -= 1.0;
                // The pulse is the difference of two band-limited saws offset by the width, so
                // both edges are smoothed.
                o += c.cPulseGain * (saw(p, d) - saw(p2, d));
            }
            return o;
        };
        float osc = stack(ph, dt);
        if (c.cFatOn)
        {
            // Two detuned copies with their own phases are added at the side gain, then
            // normalised.
            const double dUp = dt * c.cFatUp;
            const double dDn = dt * c.cFatDn;
            const double up = wrapPhase(vb.phaseUp[v] + dUp);
            const double dn = wrapPhase(vb.phaseDn[v] + dDn);
            vb.phaseUp[v] = up;
            vb.phaseDn[v] = dn;
            osc = (osc + c.cFatSide * (stack(up, dUp) + stack(dn, dDn))) * c.cFatNorm;
        }
        source = osc;
    }

    // Sub oscillator: a band-limited square an octave down.
    const double ds = dt * 0.5;
    const double sp = wrapPhase(vb.phaseSub[v] + ds);
    vb.phaseSub[v] = sp;
    // The square's rising edge sits at phase 0 and its falling edge at 0.5. The residual is added
    // at the first and subtracted at the opposite phase for the second.
    const double q = (sp < 0.5 ? 1.0 : -1.0) + blep(sp, ds) - blep(wrapPhase(sp + 0.5), ds);
    const float sub = static_cast<float>(q) * c.cSubGain;

    vb.rng[v] = voiceRandomStep(vb.rng[v]);
    const float noise = voiceRandomValue(vb.rng[v]) * c.cNoiseGain;

    // Envelope.
    float env = vb.envLevel[v];
    std::int32_t stage = vb.envStage[v];
    switch (stage)
    {
    case 1:
        // The attack aims at 1.22 so that the exponential approach actually crosses 1, where it
        // switches to decay.
        env += (1.22f - env) * c.cAC;
        if (env >= 1.0f)
        {
            stage = 2;
            env = 1.0f;
        }
        break;
    case 2:
        env += (c.cS - env) * c.cDC;
        break;
    case 3:
        env += (0.0f - env) * c.cRC;
        // The release ends below 0.0004, setting the envelope to zero and the stage to idle.
        if (env < 0.0004f)
        {
            stage = 0;
            env = 0.0f;
        }
        break;
    default:
        break;
    }
    vb.envLevel[v] = env;
    vb.envStage[v] = stage;

    float m = source + sub + noise;
    if (c.cDriveOn) m = std::tanh(m * c.cDriveGain) * c.cDriveNorm;

    // Four-pole low-pass: two trapezoidal state-variable stages sharing g.
    const float g = vb.g[v];
    const auto svf = [g](float input, float damping, float& ic1, float& ic2)
    {
        // The coefficients are rebuilt from g for each stage. The first stage uses the voice's
        // resonance damping and the second a fixed 1.4.
        const float a1 = 1.0f / (1.0f + g * (g + damping));
        const float a2 = g * a1;
        const float a3 = g * a2;
        const float d = input - ic2;
        const float band = a1 * ic1 + a2 * d;
        const float low = ic2 + a2 * ic1 + a3 * d;
        ic1 = 2.0f * band - ic1;
        ic2 = 2.0f * low - ic2;
        return low;
    };
    const float y1 = svf(m, vb.k[v], vb.f1ic1[v], vb.f1ic2[v]);
    const float y = svf(y1, 1.4f, vb.f2ic1[v], vb.f2ic2[v]);

    const bool gate = vb.gate[v];
    // The gate is smoothed by 0.004 per sample, which the gate-driven amplifier mode uses.
    vb.gateAmp[v] += ((gate ? 1.0f : 0.0f) - vb.gateAmp[v]) * 0.004f;

    float amp;
    bool stays;
    // In gate mode the voice lasts until the smoothed gate falls below 0.0004. In envelope mode it
    // lasts until the envelope goes idle.
    if (in.vcaMode != 0)
    {
        amp = vb.gateAmp[v];
        stays = gate || amp >= 0.0004f;
    }
    else
    {
        amp = env;
        stays = stage != 0 || gate;
    }
    // Deactivating here still returns this last sample, scaled by velocity and 0.22.
    if (!stays) vb.active[v] = false;
    return y * amp * vb.level[v] * 0.22f;
}

} // namespace q51
