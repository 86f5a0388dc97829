#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/OscillatorShapes.h"

namespace q51
{

// advanceSlowPhase(p, step) taken n times, bit for bit, in a few steps per binade instead of n: while
// p stays within one binade [2^e, 2^(e+1)), every p + step rounds onto the same grid by the same
// amount, so a run of them is one multiplication. A silent stretch then moves a phase exactly as
// rendering it would. Pure function for 0 ≤ p < 1 and a finite step ≥ 0, safe on any thread.
inline double skipSlowPhase(double p, double step, std::int64_t n)
{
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
        const int e = std::ilogb(x);
        if (p == 0.0 || std::ilogb(p) != e)
        {
            p = x;
            continue;
        }
        // p and x on the grid of one binade: the increment is exact and repeats unless the step lies
        // exactly halfway between two grid points (then the rounding alternates with p's last bit).
        const double unit = std::ldexp(1.0, e - 52);
        const double units = step / unit; // exact: a power-of-two scaling
        if (units - std::floor(units) == 0.5)
        {
            p = x;
            continue;
        }
        const auto at = static_cast<std::int64_t>(x / unit);
        const auto by = static_cast<std::int64_t>((x - p) / unit);
        constexpr std::int64_t end = std::int64_t{1} << 53; // 2^(e+1) in units: the binade's end
        const std::int64_t fits = (end - 1 - at) / by;      // further steps that stay below the binade's end
        const std::int64_t take = fits < n ? fits : n;
        p = static_cast<double>(at + take * by) * unit;
        n -= take;
    }
    return p;
}

} // namespace q51
