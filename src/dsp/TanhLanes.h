#pragma once

#include <bit>
#include <cstdint>

#include "dsp/LaneTypes.h"

namespace q51
{

// tanh of four floats at once, for the output's soft clip: within a few units in the last place of a
// float (absolute error below 3e-7 everywhere), exactly 0 at 0, never beyond ±1, odd, NaN stays NaN.
// Float lanes do four samples per step where the double form does two. Pure function, any thread.
inline Float4 tanhLanes(Float4 x)
{
    constexpr std::int32_t sign = std::int32_t(0x80000000u);
    const Int4 xBits = std::bit_cast<Int4>(x);
    const Float4 magnitude = std::bit_cast<Float4>(xBits & ~sign);
    // e^(−2|x|) − 1 = 2^y − 1 with y = n + f, |f| ≤ ½: 2^f − 1 as a polynomial without a constant
    // term keeps the relative accuracy near 0; below y = −64 the result is −1 to float precision.
    constexpr float minusTwoLog2e = -2.8853900817779268f;
    const Float4 scaled = magnitude * minusTwoLog2e;
    const Float4 y = select(scaled < -64.0f, Float4{} - 64.0f, scaled);
    const Float4 whole = select(y > -64.0f, y, Float4{} - 64.0f); // NaN takes a valid exponent; f carries it
    constexpr float roundMagic = 12582912.0f;  // 1.5 × 2^23: adding it rounds to an integer
    const Float4 shifted = whole + roundMagic; // n sits in the low bits of the mantissa
    const Float4 n = shifted - roundMagic;
    const Float4 f = y - n;
    // Taylor series of 2^f − 1 to f^7 (the first dropped term is below 6e-9 for |f| ≤ ½).
    constexpr float c1 = 0.693147181f, c2 = 0.240226507f, c3 = 0.0555041087f, c4 = 0.00961812911f,
                    c5 = 0.00133335581f, c6 = 1.54035304e-4f, c7 = 1.52527338e-5f;
    const Float4 f2 = f * f;
    const Float4 p = f * ((c1 + c2 * f) + f2 * ((c3 + c4 * f) + f2 * (c5 + f * (c6 + c7 * f))));
    const Int4 exponent = std::bit_cast<Int4>(shifted) - std::bit_cast<std::int32_t>(roundMagic);
    const Float4 scale = std::bit_cast<Float4>((exponent + 127) << 23); // 2^n
    const Float4 t = scale * p + (scale - 1.0f);                        // −1 … 0
    const Float4 r = -t / (t + 2.0f);
    return std::bit_cast<Float4>((std::bit_cast<Int4>(r) & ~sign) | (xBits & sign));
}

} // namespace q51
