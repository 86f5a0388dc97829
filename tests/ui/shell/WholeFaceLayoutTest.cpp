/*
 * Checks the layout function wholeface::geometry and its helper portraitFaderHeight. Together they
 * turn a window size and four flags into the face's shape: orientation, fader and keyboard
 * heights, key count, base offset, typing and framed panel height. The flags are pattern editor,
 * the flag the expanded-pattern case sets, type-keys setting and plugin host. Landscape answers
 * are fixed numbers, while portrait ones follow a formula in the window height, probed at its
 * floor, its cap and its 720 threshold.
 */
#include <gtest/gtest.h>

#include "ui/shell/WholeFaceLayout.h"

namespace q51
{
namespace
{

// Only a width strictly greater than the height is landscape, so a square 800×800 window counts as
// portrait.
TEST(WholeFaceLayout, LandscapeOnlyWhenWiderThanHigh)
{
    EXPECT_TRUE(wholeface::geometry(1224, 676, false, false, true, false).landscape);
    EXPECT_FALSE(wholeface::geometry(800, 800, false, false, true, false).landscape);
    EXPECT_FALSE(wholeface::geometry(600, 1000, false, false, true, false).landscape);
}

TEST(WholeFaceLayout, LandscapeKeyboardAndPanel)
{
    struct Case
    {
        bool editor, typeKeys, plugin, typing;
    };
    // In every case typing is the type-keys flag with the plugin flag off, and neither the editor
    // nor the plugin flag moves the fixed landscape sizes.
    const Case cases[] = {
        {false, true, false, true},
        {false, false, false, false},
        {false, true, true, false}, // a plugin's host keeps the computer keyboard
        {true, true, false, true},  // the pattern editor leaves the keyboard at 104
    };
    for (const auto& c : cases)
    {
        const auto g = wholeface::geometry(1224, 676, c.editor, false, c.typeKeys, c.plugin);
        EXPECT_DOUBLE_EQ(g.faderHeight, 118);
        EXPECT_FALSE(g.upright);
        EXPECT_EQ(g.keyCount, 61);
        EXPECT_EQ(g.baseOffset, -12);
        EXPECT_DOUBLE_EQ(g.keyboardHeight, 104);
        EXPECT_EQ(g.typing, c.typing);
    }
}

TEST(WholeFaceLayout, PortraitFaderHeightFormula)
{
    // A = H − 120 − min(0.23 H, 300); F = min(max(0.5 (A − (A > 720 ? 190 : 140) − 212) − 72, 64), 210).
    struct Case
    {
        double h, fader;
    };
    // At 1000: min(230, 300) = 230, A = 650, which is at most 720, so 140 is set aside and F =
    // 0.5·298 − 72 = 77. At 500, A = 265 gives −115.5, raised to 64. At 3000, A = 2580 gives 1017,
    // cut to 210. At 1305, 0.23 H = 300.15, so the 300 cap on that term applies.
    const Case cases[] = {
        {1000, 77},                                        // A = 650
        {500, 64},                                         // small: the floor
        {3000, 210},                                       // tall: the cap
        {1305, 0.5 * (1305 - 120 - 300 - 190 - 212) - 72}, // A = 885 sets aside 190
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(wholeface::portraitFaderHeight(c.h), c.fader) << c.h;

    // A = 720 exactly sets aside 140; just above, 190. H − 120 − 0.23 H = 720 at H = 1090.909…
    const double h720 = 840.0 / 0.77;
    EXPECT_NEAR(wholeface::portraitFaderHeight(h720), 0.5 * (720 - 140 - 212) - 72, 1e-9);
    const double h7205 = 840.5 / 0.77;
    EXPECT_NEAR(wholeface::portraitFaderHeight(h7205), 0.5 * (720.5 - 190 - 212) - 72, 1e-9);
}

TEST(WholeFaceLayout, PortraitKeyboard)
{
    struct Case
    {
        double h;
        bool editor;
        double keyboard;
    };
    // Without the editor the keyboard is 230 at H = 1000 and 300 from H = 1305 up, while with the
    // editor it is 200 at both heights tested.
    const Case cases[] = {
        {1000, false, 230}, {1305, false, 300}, {2000, false, 300}, {1000, true, 200}, {2000, true, 200}};
    for (const auto& c : cases)
    {
        const auto g = wholeface::geometry(600, c.h, c.editor, false, true, false);
        EXPECT_TRUE(g.upright);
        EXPECT_EQ(g.keyCount, 13);
        EXPECT_EQ(g.baseOffset, 0);
        // Portrait never types, even with the type-keys flag on.
        EXPECT_FALSE(g.typing);
        EXPECT_DOUBLE_EQ(g.keyboardHeight, c.keyboard) << c.h;
    }
}

TEST(WholeFaceLayout, ExpandedPatternFramesTheUprightPanelWithoutItsScreen)
{
    // 2·77 + 350 = 504 is twice the portrait fader height at H = 1000 plus 350; the height is zero
    // unless that flag is set and the window is portrait.
    EXPECT_DOUBLE_EQ(wholeface::geometry(600, 1000, true, true, true, false).framedPanelHeight, 2 * 77 + 350);
    EXPECT_DOUBLE_EQ(wholeface::geometry(600, 1000, true, false, true, false).framedPanelHeight, 0);
    EXPECT_DOUBLE_EQ(wholeface::geometry(1224, 676, true, true, true, false).framedPanelHeight, 0);
}

} // namespace
} // namespace q51
