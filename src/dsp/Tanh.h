#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

#include "dsp/DoubleLanes.h"
#include "dsp/LaneTypes.h"

namespace q51
{

// The inline tanh of the per-sample path (the drive in double, the output's soft clip in float
// lanes): the library's costs a call and a slow path, and an error far below the 24-bit floor cannot
// be heard. One formula over every value type: tanh x = −t / (t + 2) with t = e^(−2|x|) − 1, the
// sign put back. t is 2^y − 1 with y = n + f octaves, |f| ≤ ½: 2^n from the exponent bits, and 2^f − 1
// as a polynomial without a constant term, so the result keeps its relative accuracy near 0. Below
// y = −64 the result is ±1 to the format's precision anyway. Exactly 0 at 0, never beyond ±1, odd,
// NaN stays NaN. Pure functions, any thread.

// Each precision's format and its polynomial for 2^f − 1 (f in −½…½).
template <class E> struct TanhPrecision;

// Double: within a few units in the last place of a float. Taylor series to f^8 (the first dropped
// term is below 3e-10), in Estrin's order: the terms in pairs, so the chain of dependent steps stays
// short.
template <> struct TanhPrecision<double>
{
    using Bits = std::int64_t;
    static constexpr double minusTwoLog2e = -2.0 * 1.4426950408889634; // exact: a power of two apart
    static constexpr double roundMagic = 6755399441055744.0;           // 1.5 × 2^52: adding it rounds
    static constexpr int fractionBits = 52;
    static constexpr Bits exponentBias = 1023;

    template <class T> [[gnu::always_inline]] static T twoToTheMinusOne(T f)
    {
        constexpr double c1 = 0.6931471805599453, c2 = 0.2402265069591007, c3 = 0.05550410866482158,
                         c4 = 0.009618129107628477, c5 = 0.0013333558146428443, c6 = 1.5403530393381608e-4,
                         c7 = 1.525273380405984e-5, c8 = 1.3215486790144307e-6;
        const T f2 = f * f;
        const T f4 = f2 * f2;
        const T low = (c1 + c2 * f) + f2 * (c3 + c4 * f);
        const T high = (c5 + c6 * f) + f2 * (c7 + c8 * f);
        return f * (low + f4 * high);
    }
};

// Float: within a few units in the last place (absolute error below 3e-7). Taylor series to f^7 (the
// first dropped term is below 6e-9).
template <> struct TanhPrecision<float>
{
    using Bits = std::int32_t;
    static constexpr float minusTwoLog2e = -2.8853900817779268f;
    static constexpr float roundMagic = 12582912.0f; // 1.5 × 2^23: adding it rounds
    static constexpr int fractionBits = 23;
    static constexpr Bits exponentBias = 127;

    template <class T> [[gnu::always_inline]] static T twoToTheMinusOne(T f)
    {
        constexpr float c1 = 0.693147181f, c2 = 0.240226507f, c3 = 0.0555041087f, c4 = 0.00961812911f,
                        c5 = 0.00133335581f, c6 = 1.54035304e-4f, c7 = 1.52527338e-5f;
        const T f2 = f * f;
        return f * ((c1 + c2 * f) + f2 * ((c3 + c4 * f) + f2 * (c5 + f * (c6 + c7 * f))));
    }
};

// The element type of a lane vector, or the scalar itself.
template <class T> struct LaneElement
{
    using type = T;
};
template <class T>
requires requires(T v)
{
    v[0];
}
struct LaneElement<T>
{
    using type = std::remove_cvref_t<decltype(std::declval<T>()[0])>;
};

// tanh of a double, a float, or their lanes (Double2, Float4, Float8).
template <class T> [[gnu::always_inline]] inline T tanhOf(T x)
{
    using E = typename LaneElement<T>::type;
    using P = TanhPrecision<E>;
    using Bits = typename BitsOf<T>::type;
    // Per lane a where m is set, else b; bitwise on lanes, so it never branches.
    const auto pick = [](auto m, T a, T b) -> T
    {
        if constexpr (std::is_arithmetic_v<T>)
            return m ? a : b;
        else
            return std::bit_cast<T>((m & std::bit_cast<Bits>(a)) | (~m & std::bit_cast<Bits>(b)));
    };
    constexpr auto sign = std::numeric_limits<typename P::Bits>::min();
    constexpr E floor = -64;
    const Bits xBits = std::bit_cast<Bits>(x);
    const T magnitude = std::bit_cast<T>(xBits & ~sign);

    const T scaled = magnitude * P::minusTwoLog2e;
    const T y = pick(scaled < floor, T{} + floor, scaled);
    const T whole = pick(y > floor, y, T{} + floor); // NaN takes a valid exponent; f carries it
    const T shifted = whole + P::roundMagic;         // n sits in the low bits of the mantissa
    const T n = shifted - P::roundMagic;
    const T f = y - n;
    const T p = P::twoToTheMinusOne(f);
    const Bits exponent = std::bit_cast<Bits>(shifted) - std::bit_cast<typename P::Bits>(P::roundMagic);
    const T scale = std::bit_cast<T>((exponent + P::exponentBias) << P::fractionBits); // 2^n
    const T t = scale * p + (scale - E(1));                                            // −1 … 0
    const T r = -t / (t + E(2));
    return std::bit_cast<T>((std::bit_cast<Bits>(r) & ~sign) | (xBits & sign));
}

// tanh of four double lanes, half by half.
inline DoubleLanes tanhOf(const DoubleLanes& x)
{
    return {tanhOf(x.low), tanhOf(x.high)};
}

} // namespace q51
