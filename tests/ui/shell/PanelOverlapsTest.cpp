/*
 * Checks that panel parts which could collide keep clear of each other: a dial's caption and its
 * scale numerals, the compact filter caption across the cutoff range, the scope's silence hint and
 * its line, the edit lamp and the patch name, and fader captions in a 30-point column. Tests that
 * need the synth use the fixture and call `make()`; the others are plain geometry tests.
 */
#include <gtest/gtest.h>

#include "UiPanelFixture.h"
#include "app/SynthController.h"
#include "core/PanelSections.h"
#include "ui/display/DisplayTraces.h"
#include "ui/display/SoundDisplay.h"
#include "ui/frontpanel/DialScale.h"
#include "ui/frontpanel/JunoDial.h"
#include "ui/kit/PanelCaption.h"
#include "ui/shell/PanelHeader.h"
#include "ui/support/PanelText.h"

namespace q51::test
{
namespace
{

// An empty fixture, used only so the TEST_F cases get UiPanelTest's `make()`, `synth()` and
// `context()`.
class PanelOverlapsTest : public UiPanelTest
{
};

TEST(PanelOverlaps, ADialsCaptionClearsItsScalesTopNumeral)
{
    // This dial gets an explicit Look; the `plain` dial below uses the default.
    JunoDial rate(
        "RATE", [] { return 0.4; }, 28.0f, [](double) {}, JunoDial::Look{false, 44.0f, 2.0f, {}});
    // Placed at the origin at exactly its face size, so the areas compared are the dial's own.
    rate.place({0, 0, rate.faceSize().x, rate.faceSize().y});
    // The "5" stands above the scale's top by the numerals' reach.
    EXPECT_GE(rate.knobArea().getY() - dialNumeralReach(), rate.captionArea().getBottom());
    // Without a scale the caption keeps its 2-point gap.
    JunoDial plain(
        "VOL", [] { return 0.5; }, 28.0f, [](double) {});
    plain.place({0, 0, plain.faceSize().x, plain.faceSize().y});
    EXPECT_FLOAT_EQ(plain.knobArea().getY() - plain.captionArea().getBottom(), 2.0f);
}

TEST_F(PanelOverlapsTest, CompactFilterCaptionKeepsItsUnitUpToTheHighestCutoff)
{
    make();
    SoundDisplay display(synth(), true);
    const juce::Rectangle<float> header(0, 0, SoundDisplay::compactCellWidth, 14);
    // Covers both ends of the range and values near the top, where the caption is checked for
    // keeping its unit.
    for (const double freq : {0.0, 0.5, 0.93, 0.99, 1.0})
    {
        synth().setParam("vcfFreq", freq);
        const auto text = display.filterCaption();
        // The fitted caption coming back unchanged means the full text fits the compact cell.
        EXPECT_EQ(SoundDisplay::fittedCaption(text, header).text, text) << freq;
    }
}

TEST(PanelOverlaps, ScopeSilenceHintStaysClearOfTheLineOrStaysAway)
{
    for (const float h : {16.0f, 24.0f, 34.0f, 60.0f, 120.0f})
    {
        const juce::Rectangle<float> area(10, 20, 300, h);
        const auto box = scopeHintBox(area);
        // An empty box means the hint is left out at this height, so there is nothing to place.
        if (box.isEmpty()) continue;
        EXPECT_GE(box.getY(), area.getCentreY() + 2.5f) << h << ": under the line and its glow";
        EXPECT_TRUE(area.contains(box)) << h;
    }
    // Pins both branches: 16 points gives no hint and 60 points gives one.
    EXPECT_TRUE(scopeHintBox({0, 0, 300, 16}).isEmpty());
    EXPECT_FALSE(scopeHintBox({0, 0, 300, 60}).isEmpty());
}

TEST_F(PanelOverlapsTest, EditLampNeverSitsOnTheName)
{
    make();
    PanelHeader header(
        context(), [] {}, [] {});
    const juce::Rectangle<float> display(100, 0, 300, 24);
    synth().setParam("vcfFreq", 0.123); // an edit lights the lamp
    ASSERT_TRUE(synth().isEdited());
    // The 3-point expansion requires a margin between the name and the lamp, not just that they
    // don't touch.
    EXPECT_FALSE(header.nameArea(display).intersects(PanelHeader::lampArea(display).expanded(3.0f)));
    EXPECT_FLOAT_EQ(header.nameArea(display).getCentreX(), display.getCentreX()) << "the name stays centred";
}

TEST(PanelOverlaps, EveryFaderCaptionFitsTheNarrowestColumnWhole)
{
    // 30 points: the narrowest fader column of the part face's rows.
    for (const auto& section : panelSections())
        for (const auto& slider : section.sliders)
        {
            const auto label = juceString(slider.label);
            // `fitLine` may scale the font down to `minimumScale`. The label coming back unchanged
            // means it fits 30 points without being shortened.
            EXPECT_EQ(fitLine(label, PanelCaption::font(), 30.0f, PanelCaption::minimumScale).text, label)
                << section.title;
        }
}

} // namespace
} // namespace q51::test
