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

// The exponential of a float is the library's exp2f bit for bit: every 211th float over the whole
// range and every 101st over the range a pitch offset moves in (±0.25 octave), the whole-number
// exponents, and the lanes against the scalar form. A wrong table entry or coefficient shows as
// floats one apart.
TEST(FastMath, ExponentialOfAFloatIsTheLibrarysFloat)
{
    const auto expectSame = [](float first, float last, std::uint32_t stride)
    {
        int wrong = 0;
        float firstWrong = 0.0f;
        for (std::uint32_t bits = std::bit_cast<std::uint32_t>(first);;)
        {
            const float x = std::bit_cast<float>(bits);
            if (static_cast<float>(q51::exp2OfFloat(static_cast<double>(x))) != std::exp2(x) && wrong++ == 0)
                firstWrong = x;
            // Negative floats' bits grow towards −∞: walk them down to 0, then up the positives.
            if (x < 0.0f)
                bits = bits - stride < 0x80000000u ? 0u : bits - stride;
            else
                bits += stride;
            if (std::bit_cast<float>(bits) > last) break;
        }
        EXPECT_EQ(wrong, 0) << "first at " << firstWrong;
    };
    expectSame(-127.9f, 127.9f, 211);
    expectSame(-0.25f, 0.25f, 101);
    for (int k = -126; k <= 127; ++k)
        EXPECT_EQ(q51::exp2OfFloat(static_cast<double>(k)), std::ldexp(1.0, k)) << k;

    const q51::DoubleLanes x{q51::Double2{-3.3, 0.0071}, q51::Double2{-0.0042, 17.25}};
    const q51::DoubleLanes y = q51::exp2OfFloat(x);
    EXPECT_EQ(y.low[0], q51::exp2OfFloat(-3.3));
    EXPECT_EQ(y.low[1], q51::exp2OfFloat(0.0071));
    EXPECT_EQ(y.high[0], q51::exp2OfFloat(-0.0042));
    EXPECT_EQ(y.high[1], q51::exp2OfFloat(17.25));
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
