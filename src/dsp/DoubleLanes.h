#pragma once

#include <array>
#include <concepts>
#include <cstring>

#include "dsp/LaneTypes.h"

namespace q51
{

// Four double lanes as two Double2 halves, lanes 0–1 and 2–3 (a 128-bit register holds two doubles):
// arithmetic and comparisons run half by half with the very operations of Double2, so the templates
// written over double and Double2 (phase wrap, band-limited steps) run on four voices unchanged. A
// comparison gives a DoubleLaneMask. Plain values, no state.
struct DoubleLanes
{
    Double2 low, high;
};

struct DoubleLaneMask
{
    Long2 low, high;
};

// An operand of the halfwise operators: four lanes, or one double for every lane.
template <class T>
concept DoubleLaneOperand = std::same_as<T, DoubleLanes> || std::same_as<T, double>;

template <class A, class B>
concept DoubleLaneOperands = DoubleLaneOperand<A> && DoubleLaneOperand<B> &&
    (std::same_as<A, DoubleLanes> || std::same_as<B, DoubleLanes>);

inline Double2 lowHalf(const DoubleLanes& x)
{
    return x.low;
}
inline Double2 highHalf(const DoubleLanes& x)
{
    return x.high;
}
inline double lowHalf(double x)
{
    return x;
}
inline double highHalf(double x)
{
    return x;
}

template <class A, class B>
requires DoubleLaneOperands<A, B> DoubleLanes operator+(const A& a, const B& b)
{
    return {lowHalf(a) + lowHalf(b), highHalf(a) + highHalf(b)};
}
template <class A, class B>
requires DoubleLaneOperands<A, B> DoubleLanes operator-(const A& a, const B& b)
{
    return {lowHalf(a) - lowHalf(b), highHalf(a) - highHalf(b)};
}
template <class A, class B>
requires DoubleLaneOperands<A, B> DoubleLanes operator*(const A& a, const B& b)
{
    return {lowHalf(a) * lowHalf(b), highHalf(a) * highHalf(b)};
}
template <class A, class B>
requires DoubleLaneOperands<A, B> DoubleLanes operator/(const A& a, const B& b)
{
    return {lowHalf(a) / lowHalf(b), highHalf(a) / highHalf(b)};
}

template <class A, class B>
requires DoubleLaneOperands<A, B> DoubleLaneMask operator<(const A& a, const B& b)
{
    return {lowHalf(a) < lowHalf(b), highHalf(a) < highHalf(b)};
}
template <class A, class B>
requires DoubleLaneOperands<A, B> DoubleLaneMask operator>(const A& a, const B& b)
{
    return {lowHalf(a) > lowHalf(b), highHalf(a) > highHalf(b)};
}
template <class A, class B>
requires DoubleLaneOperands<A, B> DoubleLaneMask operator>=(const A& a, const B& b)
{
    return {lowHalf(a) >= lowHalf(b), highHalf(a) >= highHalf(b)};
}

inline DoubleLanes select(const DoubleLaneMask& m, const DoubleLanes& a, const DoubleLanes& b)
{
    return {select(m.low, a.low, b.low), select(m.high, a.high, b.high)};
}

inline int laneBits(const DoubleLaneMask& m)
{
    return laneBits(m.low) | (laneBits(m.high) << 2);
}

// The mask of a four-lane float mask, for the double lanes; one lane's is the same bool.
inline DoubleLaneMask doubleMask(Int4 m)
{
    return {Long2{m[0], m[1]}, Long2{m[2], m[3]}};
}
inline bool doubleMask(bool m)
{
    return m;
}

inline DoubleLanes loadLanes(const std::array<double, 4>& a)
{
    DoubleLanes v;
    std::memcpy(&v, a.data(), sizeof v);
    return v;
}

inline void storeLanes(std::array<double, 4>& a, const DoubleLanes& v)
{
    static_assert(sizeof v == sizeof a);
    std::memcpy(a.data(), &v, sizeof v);
}

inline DoubleLanes toDouble(Float4 x)
{
    return {Double2{x[0], x[1]}, Double2{x[2], x[3]}};
}

inline Float4 toFloat(const DoubleLanes& x)
{
    return Float4{static_cast<float>(x.low[0]), static_cast<float>(x.low[1]), static_cast<float>(x.high[0]),
                  static_cast<float>(x.high[1])};
}

} // namespace q51
