/*
 * Tests the pure helpers in junoMaths that the widgets use. They cover a toggle's
 * value-to-position mapping, the lever row under a finger, step fader fractions and cap offsets,
 * dial tick geometry and rail lines. Each case pins an input to an exact output, so a change to
 * any formula shows as a numeric mismatch.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "ui/support/JunoWidgetMaths.h"

using namespace q51::junoMaths;

TEST(JunoWidgetMaths, ToggleIndexFollowsValuesOrIndex)
{
    const std::array<int, 3> values{2, 0, 1};
    // Value 0 sits at position 1 of {2, 0, 1}, and an unlisted value falls to position 0.
    EXPECT_EQ(toggleCurrentIndex(values, 0), 1);
    EXPECT_EQ(toggleCurrentIndex(values, 2), 0);
    EXPECT_EQ(toggleCurrentIndex(values, 7), 0); // not listed: the first option
    // With no value list the value itself is the position, and toggleValueAt returns the position
    // unchanged.
    EXPECT_EQ(toggleCurrentIndex({}, 2), 2);
    EXPECT_EQ(toggleValueAt(values, 1), 0);
    EXPECT_EQ(toggleValueAt({}, 2), 2);
    EXPECT_DOUBLE_EQ(leverOffset(16, toggleCurrentIndex(values, 0)), 18.0);
}

TEST(JunoWidgetMaths, LeverRowUnderFinger)
{
    struct Case
    {
        double y;
        int index;
    };
    // Rows are 16 high with 4 of them, so the row is y / 16 cut to 0..3: −5 gives 0, 15.9 gives 0,
    // 16 gives 1 and 100 gives 3; NaN also gives 0.
    for (const auto& c : {Case{-5, 0}, Case{0, 0}, Case{15.9, 0}, Case{16, 1}, Case{31.9, 1}, Case{48, 3},
                          Case{100, 3}, Case{std::nan(""), 0}})
        EXPECT_EQ(leverIndexAt(c.y, 16, 4), c.index) << c.y;
}

TEST(JunoWidgetMaths, StepFaderFractionAndSteps)
{
    struct Case
    {
        double y;
        double fraction;
        int step;
    };
    // A 4-step fader in a 100-pt track.
    for (const auto& c : {Case{8, 1.0, 3}, Case{92, 0.0, 0}, Case{50, 0.5, 2}, Case{-20, 1.0, 3},
                          Case{130, 0.0, 0}, Case{64, 1.0 / 3.0, 1}})
    {
        const double f = stepFractionAt(c.y, 100);
        EXPECT_NEAR(f, c.fraction, 1e-12) << c.y;
        EXPECT_EQ(stepForFraction(f, 4), c.step) << c.y;
    }
    // A one-step fader is always at step 0.
    EXPECT_EQ(stepForFraction(0.7, 1), 0);
}

TEST(JunoWidgetMaths, StepCapStandsAtItsStep)
{
    // The cap offset is 4 + 78·(1 − fraction) in a 100-pt track: step 3 of 4 gives 4, step 0 gives
    // 82, and step 2 (fraction 2/3) gives 78/3 + 4.
    EXPECT_DOUBLE_EQ(stepCapOffset(100, fractionOfStep(3, 4)), 4.0);
    EXPECT_DOUBLE_EQ(stepCapOffset(100, fractionOfStep(0, 4)), 82.0);
    EXPECT_DOUBLE_EQ(stepCapOffset(100, fractionOfStep(2, 4)), 78.0 / 3.0 + 4.0);
    // A single step sits at fraction 0.
    EXPECT_DOUBLE_EQ(fractionOfStep(0, 1), 0.0);
}

TEST(JunoWidgetMaths, DialScaleTicksIn40PointFrame)
{
    const auto ticks = dialTicks(40, 40);
    for (int i = 0; i < dialTickCount; ++i)
    {
        const auto& t = ticks[static_cast<std::size_t>(i)];
        const double inner = std::hypot(t.innerX - 20, t.innerY - 20);
        const double outer = std::hypot(t.outerX - 20, t.outerY - 20);
        EXPECT_NEAR(outer, 20.0, 1e-9);
        // In a 40-pt frame centred at (20, 20), every tick ends on the 20-pt rim. Every fifth tick
        // is major and starts at radius 12, the rest at 15.
        EXPECT_NEAR(inner, i % 5 == 0 ? 12.0 : 15.0, 1e-9) << i;
        EXPECT_EQ(t.major, i % 5 == 0);
    }
    // Tick 5 points straight up, tick 0 to the lower left, tick 10 to the lower right.
    EXPECT_NEAR(ticks[5].outerX, 20.0, 1e-9);
    EXPECT_NEAR(ticks[5].outerY, 0.0, 1e-9);
    // Ticks 0 and 10 sit below the centre on opposite sides.
    EXPECT_LT(ticks[0].outerX, 20.0);
    EXPECT_GT(ticks[0].outerY, 20.0);
    EXPECT_GT(ticks[10].outerX, 20.0);
    EXPECT_GT(ticks[10].outerY, 20.0);
    const auto five = dialNumeralCentre(5, 40, 40);
    EXPECT_NEAR(five[0], 20.0, 1e-9);
    // Numeral 5 lands above the frame's top edge, at y = −5.
    EXPECT_NEAR(five[1], -5.0, 1e-9); // 25 pt above the centre
}

TEST(JunoWidgetMaths, RailLinesOfABlock)
{
    // Nine rails in a padded content area 126 high start 26 pt down: lines at 36, 46, … 116.
    for (int k = 1; k <= 9; ++k)
        EXPECT_NEAR(26.0 + railLineY(k, 9, 100.0), 26.0 + 10.0 * k, 1e-12);
}
