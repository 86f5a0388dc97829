#pragma once

#include <bit>
#include <cstdint>

#include "dsp/OscillatorShapes.h"

namespace q51
{

// advanceSlowPhase(p, step) taken n times, bit for bit, in a few steps per binade instead of n: while
// p stays within one binade [2^e, 2^(e+1)), every p + step rounds onto the same grid by the same
// amount (for a step exactly halfway between grid points, by the same amount once p sits on an even
// grid point, where the rounding lands it), so a run of them is one multiplication. A silent stretch
// then moves a phase exactly as rendering it would. Pure function for 0 ≤ p < 1 and a finite
// step ≥ 0, safe on any thread.
inline double skipSlowPhase(double p, double step, std::int64_t n)
{
    const auto binade = [](double v)
    { return static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(v) >> 52); };
    while (n > 0)
    {
        const double x = advanceSlowPhase(p, step);
        --n;
        if (x <= p) // wrapped (or a step too small to move p, which then never moves)
        {
            if (x == p) return p;
            p = x;
            continue;
        }
        const double next = advanceSlowPhase(x, step);
        const std::int64_t b = binade(x);
        if (n == 0 || !(next > x) || binade(p) != b || binade(next) != b || next - x != x - p)
        {
            p = x;
            continue;
        }
        // p, x and the next on one grid, by one increment: so are the steps after, up to the binade's
        // end (2^53 grid units). Powers of two scale exactly.
        const double toUnits = std::bit_cast<double>(static_cast<std::uint64_t>(2098 - b) << 52);
        const double unit = std::bit_cast<double>(static_cast<std::uint64_t>(b - 52) << 52);
        const auto at = static_cast<std::int64_t>(x * toUnits);
        const auto by = static_cast<std::int64_t>((x - p) * toUnits);
        constexpr std::int64_t end = std::int64_t{1} << 53;
        const std::int64_t fits = (end - 1 - at) / by; // further steps that stay below the binade's end
        const std::int64_t take = fits < n ? fits : n;
        p = static_cast<double>(at + take * by) * unit;
        n -= take;
    }
    return p;
}

} // namespace q51
