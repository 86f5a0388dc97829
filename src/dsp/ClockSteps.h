#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace q51
{

// A clock's quiet frames when nothing it does is pending: more than any block holds.
inline constexpr std::int64_t neverFrames = std::int64_t{1} << 40;

// One 16th-note step in samples at `bpm` (at least 40), never shorter than `minimum`.
inline std::int64_t stepFrames(float sampleRate, float bpm, std::int64_t minimum)
{
    const double beats = std::max(static_cast<double>(bpm), 40.0);
    const auto frames = static_cast<std::int64_t>(std::floor(static_cast<double>(sampleRate) * 15.0 / beats));
    return std::max(frames, minimum);
}

// ⌊x⌋ modulo m, never negative, for any finite x.
inline std::int64_t wrapStep(double x, std::int64_t m)
{
    double r = std::fmod(std::floor(x), static_cast<double>(m));
    if (r < 0.0) r += static_cast<double>(m);
    return static_cast<std::int64_t>(r);
}

// ⌊x⌋ as a frame count; a gate or length beyond what 64 bits hold saturates instead of being
// undefined, since seqGate comes unchecked from stored patches.
inline std::int64_t floorFrames(double x)
{
    constexpr double limit = 4.0e18;
    if (!(x < limit)) return static_cast<std::int64_t>(limit);
    if (!(x > -limit)) return -static_cast<std::int64_t>(limit);
    return static_cast<std::int64_t>(std::floor(x));
}

} // namespace q51
