#pragma once

#include "dsp/LaneTypes.h"

namespace q51
{

// Phase wrapping, the polynomial band-limited step and the band-limited saw and square built on it,
// shared by the scalar voice and the four-lane voices so that both compute the same numbers. Each is a
// template over double, Double2 and DoubleLanes (dsp/LaneTypes.h, dsp/DoubleLanes.h) written with
// selects instead of branches. Pure functions, safe on any thread.

// ⌊p⌋ for p ≥ 0: the nearest integer by the 1.5 × 2^52 trick, then one step down when that rounded up.
// From 2^52 on every double is whole already.
template <class T> [[gnu::always_inline]] inline T floorOfPhase(T p)
{
    constexpr double roundMagic = 6755399441055744.0;
    const T nearest = (p + roundMagic) - roundMagic;
    const T below = select(nearest > p, nearest - 1.0, nearest);
    return select(p >= 4503599627370496.0, p, below);
}

// Wraps a phase that has just been advanced; a single subtraction in every ordinary case, and still
// back in 0…1 when one increment exceeds a whole cycle (rare, so that case is a branch).
template <class T> [[gnu::always_inline]] inline T wrapPhase(T p)
{
    const T once = p - select(p >= 1.0, splat<T>(1.0), T{}); // p − 0 is p, bit for bit
    const auto over = once >= 1.0;
    if (laneBits(over) != 0) return select(over, once - floorOfPhase(once), once);
    return once;
}

// wrapPhase(p + step) for a phase that only wraps now and then, with the wrap as a branch: the chain
// of dependent steps from sample to sample is then one addition, where the select's would be longer.
inline double advanceSlowPhase(double p, double step)
{
    const double x = p + step;
    if (x >= 1.0) [[unlikely]]
        return wrapPhase(x);
    return x;
}

// Polynomial band-limited step residual at phase p with increment d; invD = 1 / d, so that the
// per-sample path multiplies instead of dividing.
template <class T> [[gnu::always_inline]] inline T blep(T p, T d, T invD)
{
    const T rising = p * invD;          // t just after the step
    const T falling = (p - 1.0) * invD; // t just before it
    const T start = 2.0 * rising - rising * rising - 1.0;
    const T end = falling * falling + 2.0 * falling + 1.0;
    return select(p < d, start, select(p > 1.0 - d, end, T{}));
}

// The lanes (as laneBits) whose phase lies where the step residual is not zero; oneMinusD = 1 − d.
template <class T> [[gnu::always_inline]] inline int nearStep(T p, T d, T oneMinusD)
{
    return laneBits(p < d) | laneBits(p > oneMinusD);
}

// Band-limited saw −1…1 of a phase with increment d (and its reciprocal), before rounding to float.
template <class T> [[gnu::always_inline]] inline T sawShape(T p, T d, T invD)
{
    return (2.0 * p - 1.0) - blep(p, d, invD);
}

// A phase increment d (cycles per sample) with what the step residual needs of it: its reciprocal
// (samples per cycle) and 1 − d.
template <class T> struct Increment
{
    T d, invD, oneMinusD;
};

template <class T> [[gnu::always_inline]] inline Increment<T> makeIncrement(T d, T invD)
{
    return {d, invD, 1.0 - d};
}

// The increment of a copy running `by` times as fast; invBy = 1 / by.
template <class T>
[[gnu::always_inline]] inline Increment<T> scaled(const Increment<T>& x, double by, double invBy)
{
    return makeIncrement(x.d * by, x.invD * invBy);
}

// Band-limited saw −1…1, rounded to float. The step residual is computed only when some lane lies
// near the step; elsewhere it is exactly 0, so skipping it changes no bit.
template <class T> [[gnu::always_inline]] inline auto bandLimitedSaw(T p, const Increment<T>& k)
{
    if (nearStep(p, k.d, k.oneMinusD) != 0) return toFloat(sawShape(p, k.d, k.invD));
    return toFloat(2.0 * p - 1.0);
}

// Band-limited square ±1, high in the first half cycle, before rounding; the residuals of its two
// edges only where some lane lies near one.
template <class T> [[gnu::always_inline]] inline T bandLimitedSquare(T p, const Increment<T>& k)
{
    const T level = select(p < 0.5, splat<T>(1.0), splat<T>(-1.0));
    const T opposite = wrapPhase(p + 0.5);
    if ((nearStep(p, k.d, k.oneMinusD) | nearStep(opposite, k.d, k.oneMinusD)) == 0) return level;
    return level + blep(p, k.d, k.invD) - blep(opposite, k.d, k.invD);
}

// Triangle −1…1 of a phase 0…1, rising from −1 at 0 to 1 at ½.
inline float triangle(double p)
{
    return static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
}

inline float saw(double p, double d, double invD)
{
    return static_cast<float>(sawShape(p, d, invD));
}

} // namespace q51
