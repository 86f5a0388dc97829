#include "dsp/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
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
