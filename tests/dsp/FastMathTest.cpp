#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "dsp/OscillatorShapes.h"

namespace
{

// Within about one unit in the last place of a float everywhere, including the small arguments where
// a naive 1 − 2/(e^2x + 1) loses its relative accuracy, and the saturated ends.
TEST(FastMath, TanhTracksTheLibraryToFloatPrecision)
{
    double worstAbs = 0.0, worstRel = 0.0;
    for (double x = -20.0; x <= 20.0; x += 1.0e-4)
    {
        const auto xf = static_cast<float>(x);
        const double exact = std::tanh(static_cast<double>(xf));
        const double error = std::abs(static_cast<double>(q51::tanhApprox(xf)) - exact);
        worstAbs = std::max(worstAbs, error);
        if (exact != 0.0) worstRel = std::max(worstRel, error / std::abs(exact));
    }
    for (float x = 1.0e-30f; x < 1.0f; x *= 1.01f)
        worstRel = std::max(worstRel, std::abs(q51::tanhApprox(x) - std::tanh(static_cast<double>(x))) /
                                          std::tanh(static_cast<double>(x)));
    EXPECT_LT(worstAbs, 6.0e-8);
    EXPECT_LT(worstRel, 1.2e-7);
}

TEST(FastMath, TanhEdges)
{
    EXPECT_EQ(q51::tanhApprox(0.0f), 0.0f);
    EXPECT_TRUE(std::signbit(q51::tanhApprox(-0.0f)));
    EXPECT_EQ(q51::tanhApprox(15.0f), 1.0f);
    EXPECT_EQ(q51::tanhApprox(-1.0e30f), -1.0f);
    EXPECT_EQ(q51::tanhApprox(std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_TRUE(std::isnan(q51::tanhApprox(std::numeric_limits<float>::quiet_NaN())));
    for (float x : {0.001f, 0.3f, 2.5f, 7.0f})
        EXPECT_EQ(q51::tanhApprox(-x), -q51::tanhApprox(x)) << x;
}

// The two-lane form runs the very same operations as the scalar one.
TEST(FastMath, TanhLanesMatchTheScalarForm)
{
    for (double x = -12.0; x < 12.0; x += 0.0137)
    {
        const q51::Double2 r = q51::tanhOfDouble(q51::Double2{x, 0.37 * x});
        EXPECT_EQ(r[0], q51::tanhOfDouble(x)) << x;
        EXPECT_EQ(r[1], q51::tanhOfDouble(0.37 * x)) << x;
    }
}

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
