/*
 * Checks the four-lane tanh against std::tanh computed in double precision, over a fine sweep and
 * at scaled-down arguments. It fixes the results at infinities, NaN and signed zero. It also
 * checks that OutputStage::softClip gives every sample, for every block length from 0 to 21
 * frames, exactly what the lane tanh gives a single lane.
 */
#include "dsp/TanhLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/OutputStage.h"

namespace
{

// Puts the value in lane 0 with the other lanes zero, so the four-lane function can be compared
// one sample at a time with a scalar reference.
float laneTanh(float x)
{
    return q51::tanhLanes(q51::Float4{x, 0.0f, 0.0f, 0.0f})[0];
}

TEST(TanhLanes, StaysWithinAFewUnitsOfTheExactValueAndInsideOne)
{
    double worstAbsolute = 0.0, worstRelative = 0.0;
    // Each sweep point is also tried at 1e-3 and 1e-7 of its size, so the relative error is
    // measured on small arguments too.
    for (double x = -40.0; x < 40.0; x += 0.000731)
        for (float scale : {1.0f, 1.0e-3f, 1.0e-7f})
        {
            const float xf = static_cast<float>(x) * scale;
            const double exact = std::tanh(static_cast<double>(xf));
            const float got = laneTanh(xf);
            ASSERT_LE(std::abs(got), 1.0f) << xf;
            // Oddness must hold exactly: tanh(-x) has to be the bitwise negation of tanh(x), not
            // merely close to it.
            ASSERT_EQ(got, -laneTanh(-xf)) << xf;
            worstAbsolute = std::max(worstAbsolute, std::abs(got - exact));
            // Exact zeros are left out of the relative error so it never divides by zero.
            if (exact != 0.0)
                worstRelative = std::max(worstRelative, std::abs(got - exact) / std::abs(exact));
        }
    EXPECT_LT(worstAbsolute, 3.0e-7);
    EXPECT_LT(worstRelative, 5.0 * 0x1p-24); // five units in the last place
}

TEST(TanhLanes, EdgeValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    const q51::Float4 r =
        q51::tanhLanes(q51::Float4{inf, -inf, std::numeric_limits<float>::quiet_NaN(), 0.0f});
    EXPECT_EQ(r[0], 1.0f);
    EXPECT_EQ(r[1], -1.0f);
    EXPECT_TRUE(std::isnan(r[2]));
    EXPECT_EQ(r[3], 0.0f);
    // A negative zero must come back negative, which only the sign bit can show, since -0.0f ==
    // 0.0f.
    EXPECT_TRUE(std::signbit(laneTanh(-0.0f)));
    EXPECT_EQ(laneTanh(100.0f), 1.0f);
}

TEST(OutputStageSoftClip, EverySampleOfAnyLengthGetsTheSameFunction)
{
    // Every length from 0 to 21 is run, so blocks of any size, including empty ones, are compared
    // with the same per-sample result.
    for (int frames = 0; frames <= 21; ++frames)
    {
        std::vector<float> left(static_cast<std::size_t>(frames)), right(left.size());
        for (int i = 0; i < frames; ++i)
        {
            left[static_cast<std::size_t>(i)] = 0.37f * static_cast<float>(i) - 2.0f;
            right[static_cast<std::size_t>(i)] = -0.11f * static_cast<float>(i * i);
        }
        std::vector<float> l = left, r = right;
        q51::OutputStage::softClip(l.data(), r.data(), frames);
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            // Equality is exact: the clip must be bit-identical to the lane tanh whichever path
            // handles a sample.
            EXPECT_EQ(l[i], laneTanh(left[i])) << frames << " frames, left " << i;
            EXPECT_EQ(r[i], laneTanh(right[i])) << frames << " frames, right " << i;
        }
    }
}

} // namespace
