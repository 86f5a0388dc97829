/*
 * Pins the geometry functions behind the display's traces against hand-worked numbers: the scope's
 * trigger, heights, hint and peak, the filter's cutoff, damping, response and level axis, the
 * envelope outline's corners and the echo bars. Each function is called directly on plain values,
 * with no component involved, so any change to one of their constants shows up here as a changed
 * number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ui/display/TraceGeometry.h"

using namespace q51::traces;

TEST(ScopeGeometry, TriggerFindsFirstRisingCrossing)
{
    // 1536 samples are searched for the start of a 1024-sample window.
    std::vector<float> s(1536, 0.0f);
    EXPECT_EQ(scopeTriggerStart(s, 1024), 0); // silence: no crossing
    s[10] = 0.0f;
    s[11] = 0.2f; // an exact zero followed by a positive sample
    // A rise counts from an exact zero, and the result is the index of the positive sample, 11.
    EXPECT_EQ(scopeTriggerStart(s, 1024), 11);

    std::vector<float> falling(1536, 0.0f);
    falling[20] = 0.5f;
    falling[21] = -0.5f; // falling, then 0 → not rising
    // The rise from 0 at 19 to 0.5 at 20 is found; the fall that follows at 21 is not taken as a
    // crossing.
    EXPECT_EQ(scopeTriggerStart(falling, 1024), 20);
}

TEST(ScopeGeometry, TriggerSearchStopsBeforeTheLastWindow)
{
    std::vector<float> s(1536, -0.1f);
    // With 1536 samples and a 1024 window the last start checked is 510, so a rise landing at 511
    // is found and one landing at 512 is not.
    const int lastChecked = 1536 - 1024 - 2; // i < count − N − 1
    s[static_cast<std::size_t>(lastChecked) + 1] = 0.1f;
    EXPECT_EQ(scopeTriggerStart(s, 1024), lastChecked + 1);
    std::vector<float> late(1536, -0.1f);
    late[static_cast<std::size_t>(lastChecked) + 2] = 0.1f;
    EXPECT_EQ(scopeTriggerStart(late, 1024), 0);
    // When there are fewer samples than the window, there is no search and the start is 0.
    EXPECT_EQ(scopeTriggerStart(std::vector<float>(100, 0.0f), 512), 0);
}

TEST(ScopeGeometry, SampleHeightsAndHint)
{
    EXPECT_DOUBLE_EQ(scopeY(0.0f, 100), 50.0);
    // 0.7 × 2.5 = 1.75 is past full scale, so the height clamps to 3, the top margin of a 100-high
    // area, and −1 clamps likewise to 97; the usable half height is 47, so 0.2 × 2.5 = 0.5 gives
    // 50 − 23.5.
    EXPECT_DOUBLE_EQ(scopeY(0.7f, 100), 3.0); // gain 2.5 clamps to the top limit
    EXPECT_DOUBLE_EQ(scopeY(-1.0f, 100), 97.0);
    EXPECT_NEAR(scopeY(0.2f, 100), 50.0 - 0.5 * 47.0, 1e-6);
    // At zero level the hint is empty up to 90, the short text from 91 to 220, and the long text
    // from 221 on.
    EXPECT_EQ(scopeSilenceHint(0.0f, 90), "");
    EXPECT_EQ(scopeSilenceHint(0.0f, 91), "PLAY A KEY");
    EXPECT_EQ(scopeSilenceHint(0.0f, 220), "PLAY A KEY");
    EXPECT_EQ(scopeSilenceHint(0.0f, 221), "PLAY A KEY \u00B7 THIS LINE IS THE SOUND, LIVE");
    // A level of 0.004 is not treated as silence, so there is no hint even with room for one.
    EXPECT_EQ(scopeSilenceHint(0.004f, 400), "");
}

TEST(ScopeGeometry, PeakLooksAtEveryEighthSample)
{
    std::vector<float> s(1536, 0.0f);
    s[103] = 0.9f; // not on the eighth-sample grid from 100
    s[108] = -0.3f;
    // From 100 the grid is 100, 108 and so on, so the 0.9 at 103 is skipped and the peak is the
    // magnitude 0.3 at 108.
    EXPECT_FLOAT_EQ(scopePeak(s, 100, 512), 0.3f);
    EXPECT_FLOAT_EQ(scopePeak(s, 0, 100), 0.0f);
}

TEST(FilterGeometry, CutoffDampingAndCorner)
{
    // The cutoff is 35 at 0 and 17920 = 35 × 512 at 1; at 1.1 it stops at the top limit of 18000.
    EXPECT_DOUBLE_EQ(filterCutoff(0), 35.0);
    EXPECT_DOUBLE_EQ(filterCutoff(1), 17920.0);
    EXPECT_DOUBLE_EQ(filterCutoff(1.1), 18000.0);
    EXPECT_DOUBLE_EQ(filterDamping(1), 0.12);
    EXPECT_DOUBLE_EQ(filterDamping(0), 2.0);
    // envelopeCorner stays between 25 and 18000, and an amount of −0.2 halves 1000 to 500.
    EXPECT_DOUBLE_EQ(envelopeCorner(1000, 1), 18000.0);
    EXPECT_DOUBLE_EQ(envelopeCorner(100, -1), 25.0);
    EXPECT_DOUBLE_EQ(envelopeCorner(1000, -0.2), 500.0);
    // Amounts within ±0.02 draw no envelope curve.
    EXPECT_FALSE(drawsEnvelopeCurve(0.02));
    EXPECT_FALSE(drawsEnvelopeCurve(-0.02));
    EXPECT_TRUE(drawsEnvelopeCurve(0.021));
    EXPECT_TRUE(drawsEnvelopeCurve(-0.021));
}

TEST(FilterGeometry, ResponseByHighPassPosition)
{
    // Far below a 10 kHz corner the low-pass is flat: 0 dB, plus the shelf at position 0.
    const double q = 1.0;
    EXPECT_NEAR(responseLevel(20, 10000, q, 1), 0.0, 0.01);
    // At position 0 the shelf adds 5 / ((20/130)² + 1), about 4.88 dB, at 20 Hz.
    EXPECT_NEAR(responseLevel(20, 10000, q, 0), 5.0 / (std::pow(20.0 / 130.0, 2) + 1.0), 0.01);
    // Position 3 puts the −3 dB point at 520 Hz, and position 2 puts it at 250 Hz.
    EXPECT_NEAR(responseLevel(520, 10000, q, 3), 20 * std::log10(1 / std::sqrt(2.0)), 0.05);
    EXPECT_NEAR(responseLevel(250, 10000, q, 2), 20 * std::log10(1 / std::sqrt(2.0)), 0.05);
    // Positions −1, 4 and 9 all give position 1's curve.
    for (int other : {-1, 1, 4, 9})
        EXPECT_DOUBLE_EQ(responseLevel(300, 1000, q, other), responseLevel(300, 1000, q, 1));
    // Resonance peaks at the corner: 1 / q.
    EXPECT_NEAR(responseLevel(1000, 1000, 0.12, 1), 20 * std::log10(1 / 0.12), 1e-9);
}

TEST(FilterGeometry, LevelAxisClampsToTheArea)
{
    // Maps 18 dB to the top and −36 dB to the bottom of a 54-high area, clamping outside that
    // range; NaN lands at the bottom.
    EXPECT_DOUBLE_EQ(levelY(18, 54), 0.0);
    EXPECT_DOUBLE_EQ(levelY(30, 54), 0.0);
    EXPECT_DOUBLE_EQ(levelY(0, 54), 18.0); // the 0 dB line at a third of the height
    EXPECT_DOUBLE_EQ(levelY(-36, 54), 54.0);
    EXPECT_DOUBLE_EQ(levelY(-80, 54), 54.0);
    EXPECT_DOUBLE_EQ(levelY(std::nan(""), 54), 54.0);
}

TEST(FilterGeometry, CurveSpansTheWidthIn97Points)
{
    const auto curve = responseCurve(1000, 1.0, 1, 192, 54);
    // 97 points at 2-unit steps span 192, so point 48 sits at 96.
    ASSERT_EQ(curve.size(), 97u);
    EXPECT_DOUBLE_EQ(curve.front().x, 0.0);
    EXPECT_DOUBLE_EQ(curve.back().x, 192.0);
    EXPECT_DOUBLE_EQ(curve[48].x, 96.0);
    EXPECT_NEAR(curve.front().y, 18.0, 0.01); // flat at 20 Hz
    EXPECT_GT(curve.back().y, 50.0);          // far above the corner
}

TEST(EnvelopeGeometry, CornersOfTheOutline)
{
    const auto full = envelopeCorners(1, 1, 1, 1, 200, 60);
    // With all four values at 1 in a 200 by 60 area, the outline keeps a 9-point margin on each
    // side, so it ends at 191; the sustain segment is 0.2 of the inner 182.
    EXPECT_NEAR(full.x4, 200 - 9, 1e-9);
    EXPECT_DOUBLE_EQ(full.y0, 55.0);
    EXPECT_DOUBLE_EQ(full.ys, 4.0);
    EXPECT_NEAR(full.x3 - full.x2, 0.2 * 182, 1e-9);

    const auto zero = envelopeCorners(0, 0, 0, 0, 200, 60);
    // u is the width per square-root unit: the inner 182 less the sustain's 36.4, divided by the
    // test's constant.
    const double u = (182 - 36.4) / 6.635976885427001;
    EXPECT_NEAR(zero.x1, 9 + std::sqrt(0.003) * u, 1e-9);
    EXPECT_NEAR(zero.x2 - zero.x1, std::sqrt(0.01) * u, 1e-9);
    // At zero sustain the sustain level sits on the bottom line.
    EXPECT_DOUBLE_EQ(zero.ys, zero.y0);
}

TEST(EchoGeometry, BarsDecayAndStopAtTheEdge)
{
    // At a level of 0.03 only the dry bar is drawn: at x 2, 52 high, ending at 56.
    const auto quiet = echoBars(0.5, 0.5, 0.03, 200, 60);
    ASSERT_EQ(quiet.size(), 1u); // the dry bar only
    EXPECT_DOUBLE_EQ(quiet[0].x, 2.0);
    EXPECT_DOUBLE_EQ(quiet[0].height, 52.0);
    EXPECT_DOUBLE_EQ(quiet[0].y + quiet[0].height, 56.0);

    // At a first argument of 0 over 1600 width the spacing is 30, and at feedback 0 each repeat is
    // a quarter the height of the one before.
    const auto bars = echoBars(0, 0, 1, 1600, 60);
    ASSERT_GE(bars.size(), 3u);
    const double sp = 30.0;
    EXPECT_DOUBLE_EQ(bars[1].x, sp + 2);
    EXPECT_DOUBLE_EQ(bars[2].x, 2 * sp + 2);
    EXPECT_NEAR(bars[2].height / bars[1].height, 0.25, 1e-9); // feedback 0: a quarter each time
    EXPECT_TRUE(bars[1].repeat);

    const auto narrow = echoBars(1, 1, 1, 100, 60); // spacing 43.75
    for (const auto& b : narrow)
        EXPECT_LT(b.x, 97.0);
    // Bars at 2, 45.75 and 89.5 fit before 97; the next one, at 133.25, does not, so there are
    // three.
    EXPECT_EQ(narrow.size(), 3u);
    const auto tiny = echoBars(0, 1, 1, 40, 60); // spacing floors at 6
    // A first argument of 0 over 40 width would give a spacing of 0.75, so the floor of 6 puts the
    // first repeat at 8.
    EXPECT_DOUBLE_EQ(tiny[1].x, 8.0);
}
