#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>

// Whole numbers from the doubles that patches, hosts and settings hand over. Casting a double that
// is not a number, or lies beyond the target type, is undefined behaviour; every double that
// becomes an integer or an index goes through here, and so does every integer narrowed to a
// smaller type. Pure functions, any thread (the render thread included: no allocation).
namespace q51
{

enum class Rounding
{
    towardZero,
    halfAwayFromZero
};

namespace wholeDetail
{
// T's range as doubles, both exact: [−2^n, 2^n) for a signed type of n value bits.
template <std::signed_integral T>
constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
template <std::signed_integral T> constexpr double pastHighest = -lowest<T>;

inline double rounded(double v, Rounding r)
{
    return r == Rounding::towardZero ? std::trunc(v) : std::round(v);
}
} // namespace wholeDetail

// `v` rounded, when it is a number and the result lies within T; none otherwise (NaN, the
// infinities and anything beyond T's range).
template <std::signed_integral T> std::optional<T> wholeWithin(double v, Rounding r)
{
    const double w = wholeDetail::rounded(v, r);
    if (!(w >= wholeDetail::lowest<T> && w < wholeDetail::pastHighest<T>)) return std::nullopt;
    return static_cast<T>(w);
}

// `v` rounded and saturated at T's range (the infinities included); none only for NaN.
template <std::signed_integral T> std::optional<T> wholeSaturated(double v, Rounding r)
{
    if (std::isnan(v)) return std::nullopt;
    const double w = wholeDetail::rounded(v, r);
    if (w >= wholeDetail::pastHighest<T>) return std::numeric_limits<T>::max();
    if (w <= wholeDetail::lowest<T>) return std::numeric_limits<T>::min();
    return static_cast<T>(w);
}

// As above, NaN giving `nanValue`.
template <std::signed_integral T> T wholeSaturated(double v, Rounding r, T nanValue)
{
    return wholeSaturated<T>(v, r).value_or(nanValue);
}

// A position among `count` choices: `v` truncated toward zero and clamped to 0…count−1; NaN
// gives `nanValue` (clamped the same way), no choices give 0.
inline int indexAmong(double v, int count, int nanValue = 0)
{
    if (count <= 0) return 0;
    const int index = wholeSaturated<int>(v, Rounding::towardZero, nanValue);
    return std::clamp(index, 0, count - 1);
}

// An integer narrowed to T, saturated at T's range.
template <std::signed_integral T, std::signed_integral U> constexpr T narrowSaturated(U v)
{
    if constexpr (std::numeric_limits<U>::digits <= std::numeric_limits<T>::digits)
        return static_cast<T>(v);
    else
        return static_cast<T>(std::clamp<U>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// An integer as T when it lies within lo…hi; none otherwise.
template <std::signed_integral T, std::signed_integral U>
constexpr std::optional<T> narrowWithin(U v, T lo, T hi)
{
    using Wide = std::common_type_t<T, U>;
    if (Wide(v) < Wide(lo) || Wide(v) > Wide(hi)) return std::nullopt;
    return static_cast<T>(v);
}

} // namespace q51
