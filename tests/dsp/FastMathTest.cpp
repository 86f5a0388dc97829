#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp/OscillatorShapes.h"

namespace
{

TEST(FastMath, SineOfAPhaseInCycles)
{
    double worst = 0.0;
    for (double p = -2.0; p <= 3.0; p += 1.0e-5)
        worst = std::max(worst, std::abs(q51::sinTwoPi(p) - std::sin(2.0 * std::numbers::pi * p)));
    EXPECT_LT(worst, 1.0e-11);
    EXPECT_EQ(q51::sinTwoPi(0.0), 0.0);
    EXPECT_NEAR(q51::sinTwoPi(0.25), 1.0, 1.0e-11);
    EXPECT_NEAR(q51::sinTwoPi(0.75), -1.0, 1.0e-11);
}

// The exponential of a float against 2^x worked out in long double: every 211th float over the whole
// range and every 101st over the range a pitch offset moves in (±0.25 octave). Before rounding it is
// within 2^−32.9 of the exact value, and rounded it is the exact value's nearest float wherever that is
// not a near tie (a wrong table entry or coefficient shows as floats one apart); the table's points
// and the whole-number exponents are exact; the lanes agree with the scalar form; beyond the range,
// ±∞ give ∞ and 0 as floats and NaN stays NaN.
TEST(FastMath, ExponentialOfAFloatAgainstExactValues)
{
    const auto walk = [](float first, float last, std::uint32_t stride, auto each)
    {
        for (std::uint32_t bits = std::bit_cast<std::uint32_t>(first);;)
        {
            each(std::bit_cast<float>(bits));
            const float x = std::bit_cast<float>(bits);
            // Negative floats' bits grow towards −∞: walk them down to 0, then up the positives.
            if (x < 0.0f)
                bits = bits - stride < 0x80000000u ? 0u : bits - stride;
            else
                bits += stride;
            if (std::bit_cast<float>(bits) > last) break;
        }
    };
    constexpr long double bound = 0x1.1p-33L;
    const auto expectClose = [&](float first, float last, std::uint32_t stride)
    {
        long double worst = 0.0L;
        float worstAt = 0.0f;
        int notNearest = 0;
        float firstNotNearest = 0.0f;
        walk(first, last, stride,
             [&](float x)
             {
                 const long double exact = std::exp2l(static_cast<long double>(x));
                 const double y = q51::exp2OfFloat(static_cast<double>(x));
                 const long double error = std::abs((static_cast<long double>(y) - exact) / exact);
                 if (error > worst)
                 {
                     worst = error;
                     worstAt = x;
                 }
                 // The nearest float, unless the exact value lies within the bound of a tie.
                 const float nearest = static_cast<float>(exact);
                 const float other =
                     exact > nearest ? std::nextafter(nearest, INFINITY) : std::nextafter(nearest, -INFINITY);
                 const long double tie = (static_cast<long double>(nearest) + other) / 2.0L;
                 const bool nearTie = std::abs((exact - tie) / exact) <= 2.0L * bound;
                 if (static_cast<float>(y) != nearest && !nearTie && notNearest++ == 0) firstNotNearest = x;
             });
        EXPECT_LE(worst, bound) << "worst at " << worstAt;
        EXPECT_EQ(notNearest, 0) << "first at " << firstNotNearest;
    };
    expectClose(-127.9f, 127.9f, 211);
    expectClose(-0.25f, 0.25f, 101);
    for (int i = -4 * 32; i <= 4 * 32; ++i)
    {
        const double x = i / 32.0;
        EXPECT_EQ(q51::exp2OfFloat(x), static_cast<double>(std::exp2l(static_cast<long double>(x))))
            << i << "/32";
    }
    for (int k = -126; k <= 127; ++k)
        EXPECT_EQ(q51::exp2OfFloat(static_cast<double>(k)), std::ldexp(1.0, k)) << k;

    EXPECT_EQ(static_cast<float>(q51::exp2OfFloat(static_cast<double>(INFINITY))), INFINITY);
    EXPECT_EQ(static_cast<float>(q51::exp2OfFloat(static_cast<double>(-INFINITY))), 0.0f);
    EXPECT_EQ(static_cast<float>(q51::exp2OfFloat(200.0)), INFINITY);
    EXPECT_EQ(static_cast<float>(q51::exp2OfFloat(-200.0)), 0.0f);
    EXPECT_TRUE(std::isnan(q51::exp2OfFloat(static_cast<double>(NAN))));

    const q51::DoubleLanes x{q51::Double2{-3.3, 0.0071}, q51::Double2{-0.0042, -INFINITY}};
    const q51::DoubleLanes y = q51::exp2OfFloat(x);
    EXPECT_EQ(y.low[0], q51::exp2OfFloat(-3.3));
    EXPECT_EQ(y.low[1], q51::exp2OfFloat(0.0071));
    EXPECT_EQ(y.high[0], q51::exp2OfFloat(-0.0042));
    EXPECT_EQ(y.high[1], q51::exp2OfFloat(static_cast<double>(-INFINITY)));
}

// Phase wrapping: one subtraction normally, the fractional part when a step passes a whole cycle;
// the lanes agree with the scalar form.
TEST(OscillatorShapes, WrapPhase)
{
    const struct
    {
        double in, out;
    } cases[] = {{0.25, 0.25}, {1.0, 0.0}, {1.75, 0.75}, {3.5, 0.5}, {1.0e6 + 0.125, 0.125}, {0.0, 0.0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(q51::wrapPhase(c.in), c.out) << c.in;
        const q51::Double2 lanes = q51::wrapPhase(q51::Double2{c.in, 0.5});
        EXPECT_EQ(lanes[0], c.out) << c.in;
        EXPECT_EQ(lanes[1], 0.5);
    }
    EXPECT_EQ(q51::floorOfPhase(4503599627370497.0), 4503599627370497.0); // whole already
}

// The band-limited step: −1 just after the edge rising to 0 at one increment, 0 in between, and from
// 0 up to +1 over the last increment before the edge.
TEST(OscillatorShapes, StepResidual)
{
    const double d = 0.01, inv = 1.0 / d;
    EXPECT_DOUBLE_EQ(q51::blep(0.0, d, inv), -1.0);
    EXPECT_NEAR(q51::blep(0.005, d, inv), -0.25, 1.0e-12);
    EXPECT_EQ(q51::blep(0.5, d, inv), 0.0);
    EXPECT_NEAR(q51::blep(0.995, d, inv), 0.25, 1.0e-12);
    EXPECT_NEAR(q51::saw(0.5, d, inv), 0.0f, 1.0e-7f);
    EXPECT_EQ(q51::nearStep(0.5, d, 1.0 - d), 0);
    EXPECT_EQ(q51::nearStep(q51::Double2{0.001, 0.5}, q51::Double2{d, d}, q51::Double2{1.0 - d, 1.0 - d}), 1);
    EXPECT_EQ(q51::nearStep(q51::Double2{0.5, 0.999}, q51::Double2{d, d}, q51::Double2{1.0 - d, 1.0 - d}), 2);
}

} // namespace
