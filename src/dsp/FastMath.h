#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "dsp/DoubleLanes.h"
#include "dsp/LaneTypes.h"

namespace q51
{

// Inline stand-ins for the library's tanh and sin on the per-sample path: the library calls cost a
// function call and a slow path each, and their results here feed audio only, where an error far
// below the 24-bit floor cannot be heard. The tanh also runs on Double2 and DoubleLanes with the
// very same operations. Pure functions, safe on any thread.

// e^x − 1 for x ≤ 0 without cancellation near 0, in double (T is double or Double2): x is split into
// n + f octaves with |f| ≤ ½, and 2^f − 1 is a polynomial without a constant term, so the result
// keeps its relative accuracy. Below −30 the result is −1 to float precision anyway; NaN stays NaN.
template <class T> [[gnu::always_inline]] inline T expm1Negative(T x)
{
    using Bits = typename BitsOf<T>::type;
    constexpr double log2e = 1.4426950408889634;
    constexpr double roundMagic = 6755399441055744.0; // 1.5 × 2^52: adding it rounds to an integer
    const T scaled = x * log2e;
    const T y = select(scaled < -64.0, splat<T>(-64.0), scaled);
    const T whole = select(y > -64.0, y, splat<T>(-64.0)); // NaN takes a valid exponent; f carries it
    const T shifted = whole + roundMagic;                  // n sits in the low bits of the mantissa
    const T n = shifted - roundMagic;
    const T f = y - n;
    // Taylor series of 2^f − 1 to f^8 (the first dropped term is below 3e-10 for |f| ≤ ½), evaluated
    // in Estrin's order: the terms in pairs, so the chain of dependent steps stays short.
    constexpr double c1 = 0.6931471805599453, c2 = 0.2402265069591007, c3 = 0.05550410866482158,
                     c4 = 0.009618129107628477, c5 = 0.0013333558146428443, c6 = 1.5403530393381608e-4,
                     c7 = 1.525273380405984e-5, c8 = 1.3215486790144307e-6;
    const T f2 = f * f;
    const T f4 = f2 * f2;
    const T low = (c1 + c2 * f) + f2 * (c3 + c4 * f);
    const T high = (c5 + c6 * f) + f2 * (c7 + c8 * f);
    const T p = f * (low + f4 * high);
    const Bits whole2 = std::bit_cast<Bits>(shifted) - std::bit_cast<std::int64_t>(roundMagic);
    const T scale = std::bit_cast<T>((whole2 + 1023) << 52); // 2^n
    return scale * p + (scale - 1.0);
}

// tanh in double (T is double or Double2), accurate to a few units in the last place of a float.
template <class T> [[gnu::always_inline]] inline T tanhOfDouble(T x)
{
    using Bits = typename BitsOf<T>::type;
    constexpr std::int64_t sign = std::numeric_limits<std::int64_t>::min();
    const Bits xBits = std::bit_cast<Bits>(x);
    const T magnitude = std::bit_cast<T>(xBits & ~sign);
    const T t = expm1Negative(-2.0 * magnitude); // e^(−2|x|) − 1, in −1…0
    const T r = -t / (t + 2.0);
    return std::bit_cast<T>((std::bit_cast<Bits>(r) & ~sign) | (xBits & sign));
}

// tanh of four double lanes, half by half.
inline DoubleLanes tanhOfDouble(const DoubleLanes& x)
{
    return {tanhOfDouble(x.low), tanhOfDouble(x.high)};
}

// tanh of a float, within about one unit in the last place (absolute error below 1e-7); exactly 0 at
// 0 and ±1 beyond about ±9.
inline float tanhApprox(float x)
{
    return static_cast<float>(tanhOfDouble(static_cast<double>(x)));
}

// sin(2π·p) for any finite phase p (in cycles), error below 1e-11: the phase is folded into the
// quarter cycle around 0 and an odd Taylor polynomial to x^15 does the rest, in double throughout.
inline double sinTwoPi(double p)
{
    constexpr double roundMagic = 6755399441055744.0;      // 1.5 × 2^52
    const double q0 = p - ((p + roundMagic) - roundMagic); // −½ … ½ cycle
    // sin(2π(±½ − q)) = sin(2πq): the outer quarters fold inwards.
    const double q = std::abs(q0) > 0.25 ? std::copysign(0.5, q0) - q0 : q0;
    const double x = q * 6.283185307179586;
    const double z = x * x;
    constexpr double s3 = -1.0 / 6.0, s5 = 1.0 / 120.0, s7 = -1.0 / 5040.0, s9 = 1.0 / 362880.0,
                     s11 = -1.0 / 39916800.0, s13 = 1.0 / 6227020800.0, s15 = -1.0 / 1307674368000.0;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double low = (1.0 + s3 * z) + z2 * (s5 + s7 * z);
    const double high = (s9 + s11 * z) + z2 * (s13 + s15 * z);
    return x * (low + z4 * high);
}

} // namespace q51
