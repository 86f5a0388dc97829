#include "dsp/Tanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/OutputStage.h"

namespace
{

// The drive's tanh: double lanes, rounded to the float the voice carries on.
float doubleTanh(float x)
{
    return static_cast<float>(q51::tanhOf(static_cast<double>(x)));
}
// The soft clip's tanh: float lanes.
float laneTanh(float x)
{
    return q51::tanhOf(q51::Float4{x, 0.0f, 0.0f, 0.0f})[0];
}

// Both precisions against the library, over the whole range and down to the small arguments where a
// naive 1 − 2/(e^2x + 1) loses its relative accuracy: the double form within about one unit in the
// last place of a float, the float form within a few.
TEST(Tanh, TracksTheLibraryToEachPrecision)
{
    const struct
    {
        const char* form;
        float (*tanh)(float);
        double absolute, relative;
    } forms[] = {{"double", doubleTanh, 6.0e-8, 1.2e-7}, {"float lanes", laneTanh, 3.0e-7, 5.0 * 0x1p-24}};
    for (const auto& form : forms)
    {
        double worstAbsolute = 0.0, worstRelative = 0.0;
        for (double x = -40.0; x < 40.0; x += 0.000731)
            for (float scale : {1.0f, 1.0e-3f, 1.0e-7f, 1.0e-30f})
            {
                const float xf = static_cast<float>(x) * scale;
                const double exact = std::tanh(static_cast<double>(xf));
                const float got = form.tanh(xf);
                ASSERT_LE(std::abs(got), 1.0f) << form.form << ' ' << xf;
                ASSERT_EQ(got, -form.tanh(-xf)) << form.form << ' ' << xf;
                worstAbsolute = std::max(worstAbsolute, std::abs(got - exact));
                if (exact != 0.0)
                    worstRelative = std::max(worstRelative, std::abs(got - exact) / std::abs(exact));
            }
        EXPECT_LT(worstAbsolute, form.absolute) << form.form;
        EXPECT_LT(worstRelative, form.relative) << form.form;
    }
}

TEST(Tanh, EdgeValues)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (float (*f)(float) : {doubleTanh, laneTanh})
    {
        EXPECT_EQ(f(0.0f), 0.0f);
        EXPECT_TRUE(std::signbit(f(-0.0f)));
        EXPECT_EQ(f(15.0f), 1.0f);
        EXPECT_EQ(f(-1.0e30f), -1.0f);
        EXPECT_EQ(f(inf), 1.0f);
        EXPECT_EQ(f(-inf), -1.0f);
        EXPECT_TRUE(std::isnan(f(nan)));
    }
}

// Lanes run the very operations of the scalar form, each lane on its own.
TEST(Tanh, LanesMatchTheScalarForm)
{
    for (double x = -12.0; x < 12.0; x += 0.0137)
    {
        const q51::Double2 d = q51::tanhOf(q51::Double2{x, 0.37 * x});
        EXPECT_EQ(d[0], q51::tanhOf(x)) << x;
        EXPECT_EQ(d[1], q51::tanhOf(0.37 * x)) << x;
        const q51::DoubleLanes four = q51::tanhOf(q51::DoubleLanes{{x, -x}, {0.5 * x, 70.0 * x}});
        EXPECT_EQ(four.high[1], q51::tanhOf(70.0 * x)) << x;
        const auto xf = static_cast<float>(x);
        const q51::Float4 f = q51::tanhOf(q51::Float4{xf, 0.37f * xf, -xf, 1.0e-3f * xf});
        EXPECT_EQ(f[0], q51::tanhOf(xf)) << x;
        EXPECT_EQ(f[1], q51::tanhOf(0.37f * xf)) << x;
        EXPECT_EQ(f[3], q51::tanhOf(1.0e-3f * xf)) << x;
    }
}

TEST(OutputStageSoftClip, EverySampleOfAnyLengthGetsTheSameFunction)
{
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
            EXPECT_EQ(l[i], laneTanh(left[i])) << frames << " frames, left " << i;
            EXPECT_EQ(r[i], laneTanh(right[i])) << frames << " frames, right " << i;
        }
    }
}

} // namespace
