#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "dsp/LaneTypes.h"

namespace q51
{

// The voices' own generator: x ← x × 1664525 + 1013904223 (mod 2^32), read as a signed value
// scaled to −1 ≤ u < 1; for one voice (std::uint32_t) or four lanes (UInt4) with the same
// operations. Pure functions, any thread.
template <class U> constexpr U voiceRandomStep(U x)
{
    return x * 1664525u + 1013904223u;
}

constexpr float voiceRandomValue(std::uint32_t x)
{
    return static_cast<float>(static_cast<std::int32_t>(x)) * (1.0f / 2147483648.0f);
}

inline Float4 voiceRandomValue(UInt4 x)
{
    return toFloat(std::bit_cast<Int4>(x)) * (1.0f / 2147483648.0f);
}

// A value that glides towards random targets in −1…1, each kept for a random number of control
// ticks (least … least + span): the sample voice's wow and wander. One step per control tick.
struct RandomWalk
{
    float span;
    std::int32_t least;
    float rate; // share of the way to the target covered per tick

    void step(std::uint32_t& rng, std::int32_t& count, float& target, float& current) const
    {
        if (--count <= 0)
        {
            rng = voiceRandomStep(rng);
            count =
                static_cast<std::int32_t>(std::floor((0.5f * voiceRandomValue(rng) + 0.5f) * span)) + least;
            rng = voiceRandomStep(rng);
            target = voiceRandomValue(rng);
        }
        current += (target - current) * rate;
    }
};

} // namespace q51
