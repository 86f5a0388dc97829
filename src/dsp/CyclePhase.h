#pragma once

#include <cmath>
#include <cstdint>

namespace q51
{

// A phase of a slow oscillator (LFO, chorus sway) as a 64-bit fraction of one cycle. Advancing wraps
// by itself, and n steps taken at once (phase + n·step) land exactly where n single steps would, so a
// silent stretch is skipped in one move and sounds the same as if it had been rendered. Pure value
// type; no thread of its own.
struct CyclePhase
{
    std::uint64_t bits = 0;

    // The step of `cyclesPerSample` (the whole cycles dropped); NaN, infinities and negatives give 0.
    static std::uint64_t step(double cyclesPerSample)
    {
        if (!(cyclesPerSample > 0.0) || !std::isfinite(cyclesPerSample)) return 0;
        const double scaled = std::ldexp(cyclesPerSample - std::floor(cyclesPerSample), 64);
        return scaled < 0x1p64 ? static_cast<std::uint64_t>(scaled) : 0;
    }

    void advance(std::uint64_t by) { bits += by; }
    void advance(std::uint64_t by, std::int64_t times) { bits += by * static_cast<std::uint64_t>(times); }

    // The phase in cycles, 0 ≤ p < 1, to the 53 bits a double holds.
    double cycles() const { return static_cast<double>(bits >> 11) * 0x1p-53; }
};

} // namespace q51
