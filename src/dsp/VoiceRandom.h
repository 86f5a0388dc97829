#pragma once

#include <cstdint>

namespace q51
{

// The voices' own generator: x ← x × 1664525 + 1013904223 (mod 2^32), read as a signed value
// scaled to −1 ≤ u < 1.
constexpr std::uint32_t voiceRandomStep(std::uint32_t x)
{
    return x * 1664525u + 1013904223u;
}

constexpr float voiceRandomValue(std::uint32_t x)
{
    return static_cast<float>(static_cast<std::int32_t>(x)) * (1.0f / 2147483648.0f);
}

} // namespace q51
