#pragma once

#include <bit>
#include <cstdint>

#include "dsp/LaneTypes.h"

namespace q51
{

// Eight float lanes and their 32-bit integer masks, for passes over whole blocks: on a target with
// 256-bit registers one step, elsewhere two 128-bit halves with the very same results.
using Float8 = float __attribute__((vector_size(32)));
using Int8 = std::int32_t __attribute__((vector_size(32)));

template <class F> struct MaskOf;
template <> struct MaskOf<Float4>
{
    using type = Int4;
};
template <> struct MaskOf<Float8>
{
    using type = Int8;
};

// tanh of four or eight floats at once, for the output's soft clip: within a few units in the last
// place of a float (absolute error below 3e-7 everywhere), exactly 0 at 0, never beyond ±1, odd, NaN
// stays NaN. Pure function, any thread.
template <class F> [[gnu::always_inline]] inline F tanhLanes(F x)
{
    using I = typename MaskOf<F>::type;
    const auto pick = [](I m, F a, F b)
    { return std::bit_cast<F>((m & std::bit_cast<I>(a)) | (~m & std::bit_cast<I>(b))); };
    constexpr std::int32_t sign = std::int32_t(0x80000000u);
    const I xBits = std::bit_cast<I>(x);
    const F magnitude = std::bit_cast<F>(xBits & ~sign);
    // e^(−2|x|) − 1 = 2^y − 1 with y = n + f, |f| ≤ ½: 2^f − 1 as a polynomial without a constant
    // term keeps the relative accuracy near 0; below y = −64 the result is −1 to float precision.
    constexpr float minusTwoLog2e = -2.8853900817779268f;
    const F scaled = magnitude * minusTwoLog2e;
    const F y = pick(scaled < -64.0f, F{} - 64.0f, scaled);
    const F whole = pick(y > -64.0f, y, F{} - 64.0f); // NaN takes a valid exponent; f carries it
    constexpr float roundMagic = 12582912.0f;         // 1.5 × 2^23: adding it rounds to an integer
    const F shifted = whole + roundMagic;             // n sits in the low bits of the mantissa
    const F n = shifted - roundMagic;
    const F f = y - n;
    // Taylor series of 2^f − 1 to f^7 (the first dropped term is below 6e-9 for |f| ≤ ½).
    constexpr float c1 = 0.693147181f, c2 = 0.240226507f, c3 = 0.0555041087f, c4 = 0.00961812911f,
                    c5 = 0.00133335581f, c6 = 1.54035304e-4f, c7 = 1.52527338e-5f;
    const F f2 = f * f;
    const F p = f * ((c1 + c2 * f) + f2 * ((c3 + c4 * f) + f2 * (c5 + f * (c6 + c7 * f))));
    const I exponent = std::bit_cast<I>(shifted) - std::bit_cast<std::int32_t>(roundMagic);
    const F scale = std::bit_cast<F>((exponent + 127) << 23); // 2^n
    const F t = scale * p + (scale - 1.0f);                   // −1 … 0
    const F r = -t / (t + 2.0f);
    return std::bit_cast<F>((std::bit_cast<I>(r) & ~sign) | (xBits & sign));
}

} // namespace q51
