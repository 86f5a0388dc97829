#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace q51
{

// The stages of a voice's ADSR; the values are the lanes' integers.
enum class EnvelopeStage : std::int32_t
{
    idle = 0,
    attack = 1,
    decay = 2, // and sustain
    release = 3,
};

// A stage as its lane integer.
constexpr std::int32_t stageLane(EnvelopeStage s)
{
    return static_cast<std::int32_t>(s);
}

// One voice's ADSR.
struct Envelope
{
    EnvelopeStage stage = EnvelopeStage::idle;
    float level = 0.0f;
};

// The two integrator states of one trapezoidal state-variable stage.
struct SVF
{
    float ic1 = 0.0f;
    float ic2 = 0.0f;
};

// A copy of one voice's state (SynthEngine::Voice), for inspection; the engine keeps the live state
// of its four voices in a VoiceBank.
struct Voice
{
    bool active = false;
    std::int32_t midi = 0;
    std::uint64_t order = 0; // smaller is older
    bool gate = false;
    double baseHz = 440.0; // glides towards hzTarget; in double, so that it arrives (VoiceKernel.h)
    float hzTarget = 440.0f;
    float level = 1.0f; // velocity as a linear gain
    float drift = 0.0f; // cents
    double phase = 0.0, phaseSub = 0.0, phaseUp = 0.0, phaseDn = 0.0;
    double smpPos = 0.0; // frames
    std::int32_t wowCount = 0;
    float wowTarget = 0.0f, wowCur = 0.0f, wowPhase = 0.0f, wowCents = 0.0f;
    std::int32_t wandCount = 0;
    float wandTarget = 0.0f, wandCur = 0.0f;
    std::int32_t gritAcc = 0;
    float gritVal = 0.0f;
    Envelope env;
    float gateAmp = 0.0f;
    SVF f1, f2;
    float g = 0.1f; // tan(π·fc / sample rate)
    float k = 2.0f; // damping of the first stage
    std::uint32_t rng = 22222;
    float keyMult = 1.0f;
};

// The four voices as a structure of arrays, one lane per voice, so that the voice render (VoiceKernel.h)
// reads one voice's fields in place or all four lanes at once. Render thread only.
struct VoiceBank
{
    static constexpr int lanes = 4;
    template <class T> using Lanes = std::array<T, lanes>;

    VoiceBank() { clear(); }

    void clear()
    {
        for (int v = 0; v < lanes; ++v)
            store(v, Voice{});
        incrementHz.fill(std::numeric_limits<float>::quiet_NaN());
    }

    Voice load(int v) const
    {
        Voice x;
        eachField(*this, x,
                  [v](auto& field, const auto& lanes)
                  { field = static_cast<std::remove_cvref_t<decltype(field)>>(lanes[v]); });
        return x;
    }

    void store(int v, const Voice& x)
    {
        eachField(*this, x,
                  [v](const auto& field, auto& lanes)
                  { lanes[v] = static_cast<std::remove_cvref_t<decltype(lanes[v])>>(field); });
        setFilter(v, x.g, x.k);
        steadyCents[v] = std::numeric_limits<float>::quiet_NaN();
    }

    // Sets a lane's filter coefficient and resonance damping together with the two stages' gains,
    // which change only with them: 1 / (1 + g(g + damping)), g times that, and g² times that.
    void setFilter(int v, float gv, float kv)
    {
        g[v] = gv;
        k[v] = kv;
        const auto gains = [gv](float damping, float& a1, float& a2, float& a3)
        {
            a1 = 1.0f / (1.0f + gv * (gv + damping));
            a2 = gv * a1;
            a3 = gv * a2;
        };
        gains(kv, f1a1[v], f1a2[v], f1a3[v]);
        gains(secondStageDamping, f2a1[v], f2a2[v], f2a3[v]);
    }

    static constexpr float secondStageDamping = 1.4f;

    // Forgets the lanes' phase increments when the rate they were computed at is not sampleRate.
    void matchIncrementRate(float sampleRate)
    {
        if (sampleRate == incrementRate) return;
        incrementRate = sampleRate;
        incrementHz.fill(std::numeric_limits<float>::quiet_NaN());
    }

    // How many voices sound.
    int sounding() const
    {
        int n = 0;
        for (const std::int32_t on : active)
            n += on != 0 ? 1 : 0;
        return n;
    }

    // Note and gate state. The two flags are 0 or 1 in 32 bits, so that the four-lane path loads the
    // four of them as one mask.
    alignas(16) Lanes<std::int32_t> active;
    Lanes<std::int32_t> midi;
    Lanes<std::uint64_t> order;
    alignas(16) Lanes<std::int32_t> gate;
    // Pitch.
    alignas(32) Lanes<double> baseHz;
    alignas(16) Lanes<float> hzTarget, level, drift;
    alignas(32) Lanes<double> phase, phaseSub, phaseUp, phaseDn, smpPos;
    // Sample voice wow, wander and grit.
    alignas(16) Lanes<std::int32_t> wowCount, wandCount, gritAcc;
    alignas(16) Lanes<float> wowTarget, wowCur, wowPhase, wowCents, wandTarget, wandCur, gritVal;
    // Envelope, gate amplifier and filter.
    alignas(16) Lanes<EnvelopeStage> envStage;
    alignas(16) Lanes<float> envLevel, gateAmp, f1ic1, f1ic2, f2ic1, f2ic2, g, k, keyMult;
    alignas(16) Lanes<std::uint32_t> rng;
    // Derived, kept beside their inputs: the filter stages' gains (set with g and k) and the last
    // pitch offset in cents that held for a pass with its frequency factor, so that the exponential
    // runs only when the offset moves.
    alignas(16) Lanes<float> f1a1, f1a2, f1a3, f2a1, f2a2, f2a3;
    alignas(16) Lanes<float> steadyCents, steadyRatio;
    // The phase increment (cycles per sample) and its reciprocal of the frequency each lane had last,
    // at incrementRate, so that the two divisions run only when the pitch moves.
    alignas(16) Lanes<float> incrementHz;
    alignas(32) Lanes<double> increment, period;
    float incrementRate = 0.0f;

private:
    // The one list of what a Voice and the lanes share: `f(voice field, lanes)` for each, in the
    // Voice's order (flags as 0 or 1, the envelope and filter states by their parts).
    template <class Bank, class V, class F> static void eachField(Bank& b, V& x, F f)
    {
        f(x.active, b.active);
        f(x.midi, b.midi);
        f(x.order, b.order);
        f(x.gate, b.gate);
        f(x.baseHz, b.baseHz);
        f(x.hzTarget, b.hzTarget);
        f(x.level, b.level);
        f(x.drift, b.drift);
        f(x.phase, b.phase);
        f(x.phaseSub, b.phaseSub);
        f(x.phaseUp, b.phaseUp);
        f(x.phaseDn, b.phaseDn);
        f(x.smpPos, b.smpPos);
        f(x.wowCount, b.wowCount);
        f(x.wowTarget, b.wowTarget);
        f(x.wowCur, b.wowCur);
        f(x.wowPhase, b.wowPhase);
        f(x.wowCents, b.wowCents);
        f(x.wandCount, b.wandCount);
        f(x.wandTarget, b.wandTarget);
        f(x.wandCur, b.wandCur);
        f(x.gritAcc, b.gritAcc);
        f(x.gritVal, b.gritVal);
        f(x.env.stage, b.envStage);
        f(x.env.level, b.envLevel);
        f(x.gateAmp, b.gateAmp);
        f(x.f1.ic1, b.f1ic1);
        f(x.f1.ic2, b.f1ic2);
        f(x.f2.ic1, b.f2ic1);
        f(x.f2.ic2, b.f2ic2);
        f(x.g, b.g);
        f(x.k, b.k);
        f(x.rng, b.rng);
        f(x.keyMult, b.keyMult);
    }
};

} // namespace q51
