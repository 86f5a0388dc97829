#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "dsp/DoubleLanes.h"
#include "dsp/LaneTypes.h"

namespace q51
{

// sin(2π·p) for any finite phase p (in cycles), inline on the per-sample path, where the library's
// call and slow path cost more than an error far below the 24-bit floor: error below 1e-11. The phase
// is folded into the quarter cycle around 0 and an odd Taylor polynomial to x^15 does the rest, in
// double throughout. Pure function, any thread.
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

namespace detail
{
// 2^(i/32) as double bits, less i << 47, so that adding k << 47 for k = 32n + i gives 2^(k/32).
inline constexpr std::uint64_t exp2Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540};

inline std::uint64_t exp2Scale(std::uint64_t k)
{
    return exp2Table[k % 32] + (k << 47);
}
inline Long2 exp2Scale(Long2 k)
{
    const auto u = std::bit_cast<std::uint64_t __attribute__((vector_size(16)))>(k);
    return Long2{static_cast<std::int64_t>(exp2Scale(u[0])), static_cast<std::int64_t>(exp2Scale(u[1]))};
}
} // namespace detail

// 2^x for a float x (given in double), before rounding to float: rounded, it is the float of the C
// library's exp2f, bit for bit (the same reduction x = k/32 + r, table of 2^(i/32) and cubic in r, in
// double), inline and in lanes. Bit for bit, because a pitch factor that is one float off on one frame
// in a thousand, even where it is the closer one, tends to err one way and moves an oscillator's phase
// audibly within seconds. Beyond the floats' range x is held at −150 or 128, which round to 0 and ∞
// as exp2f gives them (so ±∞ too; NaN stays NaN). One formula over double and Double2; DoubleLanes
// half by half. Pure function, any thread.
template <class D> D exp2OfFloat(D x)
{
    using Bits = std::conditional_t<std::is_same_v<D, double>, std::uint64_t, Long2>;
    constexpr double shift = 0x1.8p+52 / 32; // rounds to a whole number of 32nds
    const D lowest = splat<D>(-150.0), highest = splat<D>(128.0);
    x = select(x < lowest, lowest, select(x > highest, highest, x));
    const D kd = x + shift;
    const D r = x - (kd - shift);
    const D scale = std::bit_cast<D>(detail::exp2Scale(std::bit_cast<Bits>(kd)));
    const D z = 0x1.c6af84b912394p-5 * r + 0x1.ebfce50fac4f3p-3;
    const D r2 = r * r;
    const D y = 0x1.62e42ff0c52d6p-1 * r + 1.0;
    return (z * r2 + y) * scale;
}

inline DoubleLanes exp2OfFloat(const DoubleLanes& x)
{
    return {exp2OfFloat(x.low), exp2OfFloat(x.high)};
}

} // namespace q51
