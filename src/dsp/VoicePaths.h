#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "dsp/DoubleLanes.h"
#include "dsp/LaneTypes.h"
#include "dsp/VoiceBank.h"

namespace q51
{

// The voices one pass of the voice render (VoiceKernel.h) covers, with the value types it computes
// in and how it reads and writes their state in the bank: OneVoice is the scalar path, FourVoices all
// four lanes at once. Both give the kernel the same operations, so it is written once. Render thread
// only; plain values made per pass.

// One sounding voice, its fields read and written in place.
struct OneVoice
{
    static constexpr bool fuseAudio = true; // VoiceKernel::audioInOneLoop
    using Float = float;
    using Double = double;
    using Int = std::int32_t;
    using Mask = bool;

    int v;

    template <class T> auto load(const std::array<T, 4>& a) const
    {
        if constexpr (std::is_enum_v<T>)
            return static_cast<std::underlying_type_t<T>>(a[v]);
        else
            return a[v];
    }
    template <class T, class V> void store(std::array<T, 4>& a, V fresh) const
    {
        a[v] = static_cast<T>(fresh);
    }
    // The scalar path runs only for a sounding voice: its state always moves on.
    template <class T, class V> void keep(std::array<T, 4>& a, V fresh, V /*old*/) const { store(a, fresh); }

    Mask flag(const std::array<std::int32_t, 4>& a) const { return a[v] != 0; }
    Float sounding(Float x, float /*harmless*/) const { return x; }
    static Mask ofSounding(Mask m) { return m; }
    template <class Source> Float perVoice(Source source, Float hz) const { return source(v, hz); }

    // A pass goes on until the voice ends.
    static bool endsRun(Mask stays) { return !stays; }
    static float sum(Float out) { return out; }
    // The voice ends unless it stays.
    void end(VoiceBank& bank, Mask stays) const
    {
        if (!stays) bank.active[v] = 0;
    }
};

// The four lanes at once. Lanes that do not sound compute too, on a harmless pitch, but keep their
// state: their stores are masked, unless All says that every lane sounds.
template <bool All> struct FourVoices
{
    static constexpr bool fuseAudio = false; // VoiceKernel::audioInStages
    using Float = Float4;
    using Double = DoubleLanes;
    using Int = Int4;
    using Mask = Int4;

    explicit FourVoices(Int4 soundingLanes) : on(soundingLanes), onDouble(doubleMask(soundingLanes)) {}

    Int4 on;
    DoubleLaneMask onDouble;

    template <class T> auto load(const std::array<T, 4>& a) const { return loadLanes(a); }
    template <class T, class V> void store(std::array<T, 4>& a, const V& fresh) const
    {
        storeLanes(a, fresh);
    }
    template <class T, class V> void keep(std::array<T, 4>& a, const V& fresh, const V& old) const
    {
        if constexpr (All)
            storeLanes(a, fresh);
        else if constexpr (std::is_same_v<V, DoubleLanes>)
            storeLanes(a, select(onDouble, fresh, old));
        else
            storeLanes(a, select(on, fresh, old));
    }

    Mask flag(const std::array<std::int32_t, 4>& a) const { return laneMask(a); }
    Float sounding(Float x, float harmless) const
    {
        if constexpr (All)
            return x;
        else
            return select(on, x, splat<Float4>(harmless));
    }
    // The lanes of a mask that sound.
    Mask ofSounding(Mask m) const
    {
        if constexpr (All)
            return m;
        else
            return m & on;
    }

    // A per-voice source (the sample voice) lane by lane; 0 in lanes that do not sound.
    template <class Source> Float perVoice(Source source, Float hz) const
    {
        Float4 out{};
        for (int v = 0; v < 4; ++v)
            if (All || on[v]) out[v] = source(v, hz[v]);
        return out;
    }

    // A pass stops on the frame a sounding lane ends; the next goes on with the lanes that stay.
    bool endsRun(Mask stays) const { return laneBits(on & ~stays) != 0; }
    // The sum of the sounding lanes in voice order, as the scalar path adds them.
    float sum(Float out) const
    {
        float total = 0.0f;
        for (int v = 0; v < 4; ++v)
            if (All || on[v]) total += out[v];
        return total;
    }
    // Sounding lanes that do not stay end.
    void end(VoiceBank& bank, Mask stays) const
    {
        for (int v = 0; v < 4; ++v)
            if ((All || on[v]) && !stays[v]) bank.active[v] = 0;
    }
};

} // namespace q51
