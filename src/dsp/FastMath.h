#pragma once

#include <cmath>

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

} // namespace q51
