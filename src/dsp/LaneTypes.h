#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace q51
{

// Short vector types for the four voice lanes, as GCC and Clang vector extensions: arithmetic and
// comparisons run lane by lane, a comparison gives a mask of the same width (all ones or all zeros),
// and select picks per lane. They map onto the target's 128-bit SIMD registers; four doubles travel
// as two Double2 halves (dsp/DoubleLanes.h). The helpers below also take plain scalars (bool as the
// mask), so that one template serves one voice and four lanes. Plain values, no state.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));
using UInt4 = std::uint32_t __attribute__((vector_size(16)));
using Double2 = double __attribute__((vector_size(16)));
using Long2 = std::int64_t __attribute__((vector_size(16)));
// Eight float lanes and their 32-bit masks, for passes over whole blocks: one step on a target with
// 256-bit registers, else two 128-bit halves with the very same results.
using Float8 = float __attribute__((vector_size(32)));
using Int8 = std::int32_t __attribute__((vector_size(32)));

// The signed integer type of a floating type's width, lane for lane, for bit manipulation.
template <class T> struct BitsOf;
template <> struct BitsOf<double>
{
    using type = std::int64_t;
};
template <> struct BitsOf<Double2>
{
    using type = Long2;
};
template <> struct BitsOf<float>
{
    using type = std::int32_t;
};
template <> struct BitsOf<Float4>
{
    using type = Int4;
};
template <> struct BitsOf<Float8>
{
    using type = Int8;
};

// A value in every lane (or the value itself for a scalar).
template <class T, class S> T splat(S v)
{
    if constexpr (std::is_arithmetic_v<T>)
        return static_cast<T>(v);
    else
        return T{} + v;
}

// Per lane: a where the mask (a comparison's result: all ones or all zeros) is set, else b. Bitwise,
// so it costs three logic operations and never branches; the scalar forms serve the shared templates.
inline Double2 select(Long2 m, Double2 a, Double2 b)
{
    return std::bit_cast<Double2>((m & std::bit_cast<Long2>(a)) | (~m & std::bit_cast<Long2>(b)));
}
inline Float4 select(Int4 m, Float4 a, Float4 b)
{
    return std::bit_cast<Float4>((m & std::bit_cast<Int4>(a)) | (~m & std::bit_cast<Int4>(b)));
}
inline Int4 select(Int4 m, Int4 a, Int4 b)
{
    return (m & a) | (~m & b);
}
inline UInt4 select(Int4 m, UInt4 a, UInt4 b)
{
    return std::bit_cast<UInt4>(select(m, std::bit_cast<Int4>(a), std::bit_cast<Int4>(b)));
}
inline double select(bool m, double a, double b)
{
    return m ? a : b;
}
inline float select(bool m, float a, float b)
{
    return m ? a : b;
}
inline std::int32_t select(bool m, std::int32_t a, std::int32_t b)
{
    return m ? a : b;
}

// Masks combined lane by lane: set where both are, or where either is.
inline bool both(bool a, bool b)
{
    return a && b;
}
inline Int4 both(Int4 a, Int4 b)
{
    return a & b;
}
inline bool either(bool a, bool b)
{
    return a || b;
}
inline Int4 either(Int4 a, Int4 b)
{
    return a | b;
}

// One bit per lane of a mask, bit i for lane i. Combine masks of comparisons through these bits: an
// OR of two double-lane masks as vectors would make the compiler renormalise them lane by lane.
inline int laneBits(bool m)
{
    return m ? 1 : 0;
}
inline int laneBits(Int4 m)
{
#if defined(__SSE2__)
    return _mm_movemask_ps(std::bit_cast<__m128>(m));
#else
    return static_cast<int>((m[0] & 1) | ((m[1] & 1) << 1) | ((m[2] & 1) << 2) | ((m[3] & 1) << 3));
#endif
}
inline int laneBits(Long2 m)
{
#if defined(__SSE2__)
    return _mm_movemask_pd(std::bit_cast<__m128d>(m));
#else
    return static_cast<int>((m[0] & 1) | ((m[1] & 1) << 1));
#endif
}

inline Float4 loadLanes(const std::array<float, 4>& a)
{
    Float4 v;
    std::memcpy(&v, a.data(), sizeof v);
    return v;
}

inline Int4 loadLanes(const std::array<std::int32_t, 4>& a)
{
    Int4 v;
    std::memcpy(&v, a.data(), sizeof v);
    return v;
}

// Four lanes of a 32-bit enumeration, as their integers.
template <class E>
requires(std::is_enum_v<E> && sizeof(E) == 4) inline Int4 loadLanes(const std::array<E, 4>& a)
{
    Int4 v;
    std::memcpy(&v, a.data(), sizeof v);
    return v;
}

inline UInt4 loadLanes(const std::array<std::uint32_t, 4>& a)
{
    UInt4 v;
    std::memcpy(&v, a.data(), sizeof v);
    return v;
}

template <class V, class T> void storeLanes(std::array<T, 4>& a, V v)
{
    static_assert(sizeof(V) == sizeof(a));
    std::memcpy(a.data(), &v, sizeof v);
}

// Conversions lane by lane, exact where the target holds the value, else rounded to nearest.
inline double toDouble(float x)
{
    return static_cast<double>(x);
}
inline float toFloat(double x)
{
    return static_cast<float>(x);
}
inline float toFloat(std::int32_t x)
{
    return static_cast<float>(x);
}
inline Float4 toFloat(Int4 x)
{
    return __builtin_convertvector(x, Float4);
}

// A mask (all ones where set) of four flags that are 0 or 1.
inline Int4 laneMask(const std::array<std::int32_t, 4>& flags)
{
    return -loadLanes(flags);
}

} // namespace q51
