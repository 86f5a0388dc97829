// Panel switches: which chip is lit, what a tap writes, chip sizes and colours, guarded indices.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "core/SwitchOptions.h"
#include "ui/kit/CyclePanelSwitch.h"
#include "ui/kit/PanelSwitch.h"
#include "ui/kit/SwitchChip.h"
#include "ui/support/Palette.h"

namespace q51
{
namespace
{

// Each test gets a fresh controller from make() and counts every change it publishes in `changes`,
// so a test zeroes `changes` just before the step it checks.
class PanelSwitchTest : public test::UiControllerFixture
{
protected:
    void SetUp() override
    {
        make();
        writes = controller->changes.subscribe([this] { ++changes; });
    }
    template <class View> std::unique_ptr<View> build(SwitchDef def)
    {
        auto view = std::make_unique<View>(*controller, def);
        const auto size = view->idealSize();
        // The ideal size is rounded up and given 4 pt more each way, e.g. 36.2 by 50.1 becomes 41
        // by 55.
        view->setSize(static_cast<int>(std::ceil(size.x)) + 4, static_cast<int>(std::ceil(size.y)) + 4);
        return view;
    }
    // Stores a raw value in a Double field, as a switch may meet one from a stored patch.
    void store(double v)
    {
        // Writes lfoRate through setPatch rather than through a switch, so values a switch would
        // never write, such as NaN or 1e12, reach the view; the change this publishes is then
        // zeroed out of the count.
        auto p = controller->patch();
        p.lfoRate = v;
        controller->setPatch(p);
        changes = 0;
    }
    // Samples a chip's fill 3 pt in from its left edge, away from its text.
    juce::Colour fillOf(juce::Component& view, juce::Rectangle<float> chip)
    {
        // Paints at scale 2, so colourAt is handed the same scale to map points to pixels.
        const auto image = test::paintToImage(view, 2.0f);
        return test::colourAt(image, chip.getX() + 3.0f, chip.getCentreY(), 2.0f);
    }

    int changes = 0;
    Observable::Subscription writes;
};

TEST_F(PanelSwitchTest, TheTruncatedValueLightsOneChipAndAnythingElseNone)
{
    auto view = build<PanelSwitch>({"lfoRate", "PW SRC", switchoptions::pwmSource});
    const struct
    {
        double stored;
        std::optional<int> lit;
    } cases[] = {{1.0, 1},
                 {1.7, 1},
                 {-0.5, 0},
                 {2.99, 2},
                 {5.0, 5},
                 {-1.0, -1},
                 {std::nan(""), std::nullopt},
                 {INFINITY, std::nullopt},
                 {1e12, std::nullopt}};
    for (const auto& c : cases)
    {
        store(c.stored);
        EXPECT_EQ(view->currentIndex(), c.lit) << c.stored;
    }
    store(1.7);
    EXPECT_TRUE(test::nearColour(fillOf(*view, view->chipArea(1)), Palette::accent()));
    EXPECT_TRUE(test::nearColour(fillOf(*view, view->chipArea(0)), Palette::chipFill()));
    // Index 5 lies past the three chips checked, so each stays in the unlit fill.
    store(5.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(test::nearColour(fillOf(*view, view->chipArea(i)), Palette::chipFill())) << i;
}

TEST_F(PanelSwitchTest, ATapOnAChipWritesItsIndexEvenWhenLit)
{
    auto view = build<PanelSwitch>({"pwmSrc", "PW SRC", switchoptions::pwmSource});
    // The click lands on chip 2's centre, so pwmSrc takes that chip's index, 2.
    test::click(*view, view->chipArea(2).getCentre());
    EXPECT_EQ(controller->patch().pwmSrc, 2);
    changes = 0;
    // Tapping the chip already lit still publishes a change, though the value stays 2.
    test::click(*view, view->chipArea(2).getCentre());
    EXPECT_GT(changes, 0);
    EXPECT_EQ(controller->patch().pwmSrc, 2);
    // A press that slides off its chip selects nothing; a press between chips neither.
    changes = 0;
    // The press starts on chip 0 but lifts over chip 1, so neither chip is tapped.
    test::mouseDrag(*view, view->chipArea(0).getCentre(), view->chipArea(1).getCentre());
    EXPECT_EQ(changes, 0);
    // 1.5 pt below chip 0 falls in the 3-pt gap before chip 1.
    test::click(*view, {view->chipArea(0).getCentreX(), view->chipArea(0).getBottom() + 1.5f});
    EXPECT_EQ(changes, 0);
}

TEST_F(PanelSwitchTest, ChipsHaveAMinimumWidthAndGrowWithTheirText)
{
    static constexpr std::array<std::string_view, 2> options{"I", "A MUCH LONGER POSITION"};
    auto view = build<PanelSwitch>({"pwmSrc", "X", options});
    // "I" is narrow enough that chip 0 takes the 36-pt minimum; chip 1 takes exactly
    // SwitchChip::width of its text.
    EXPECT_FLOAT_EQ(view->chipArea(0).getWidth(), 36.0f);
    EXPECT_GT(view->chipArea(1).getWidth(), 36.0f);
    EXPECT_FLOAT_EQ(view->chipArea(1).getWidth(), SwitchChip::width("A MUCH LONGER POSITION", 0.0f));
    // Chips stack 3 pt apart under the 14-pt caption band, centred on one another.
    EXPECT_FLOAT_EQ(view->chipArea(1).getY() - view->chipArea(0).getBottom(), 3.0f);
    EXPECT_FLOAT_EQ(view->chipArea(0).getCentreX(), view->chipArea(1).getCentreX());
}

TEST_F(PanelSwitchTest, WithoutOptionsOnlyTheCaptionShows)
{
    auto view = build<PanelSwitch>({"pwmSrc", "EMPTY", {}});
    // With no chips, the ideal height is the caption band alone, and a click inside it writes
    // nothing.
    EXPECT_FLOAT_EQ(view->idealSize().y, 14.0f);
    test::click(*view, {5.0f, 5.0f});
    EXPECT_EQ(changes, 0);
}

TEST_F(PanelSwitchTest, ACycleSwitchShowsTheClampedPositionAndStepsOnward)
{
    auto view = build<CyclePanelSwitch>({"lfoRate", "MODE", switchoptions::chorus});
    const struct
    {
        double stored;
        int shown;
        bool lit;
        double written;
    } cases[] = {{0.0, 0, false, 1.0},     {3.0, 3, true, 0.0},       {7.0, 3, true, 0.0},
                 {-3.0, 0, false, 1.0},    {1.9, 1, true, 2.0},       {std::nan(""), 0, false, 1.0},
                 {INFINITY, 3, true, 0.0}, {-INFINITY, 0, false, 1.0}};
    for (const auto& c : cases)
    {
        store(c.stored);
        EXPECT_EQ(view->currentIndex(), c.shown) << c.stored;
        const auto fill = fillOf(*view, view->chipArea());
        EXPECT_TRUE(test::nearColour(fill, c.lit ? Palette::accent() : Palette::chipFill())) << c.stored;
        test::click(*view, view->chipArea().getCentre());
        EXPECT_DOUBLE_EQ(controller->patch().lfoRate, c.written) << c.stored;
    }
}

TEST_F(PanelSwitchTest, OnlyTheExactWordOffIsUnlit)
{
    // The three options differ only in case and a trailing space.
    static constexpr std::array<std::string_view, 3> options{"off", "OFF", "Off "};
    auto view = build<CyclePanelSwitch>({"lfoRate", "X", options});
    for (int i = 0; i < 3; ++i)
    {
        // The loop index is stored as a double, so position i is shown.
        store(i);
        // Only index 1, the exact "OFF", is unlit; "off" and "Off " are both lit.
        const bool lit = i != 1;
        EXPECT_TRUE(
            test::nearColour(fillOf(*view, view->chipArea()), lit ? Palette::accent() : Palette::chipFill()))
            << i;
    }
}

TEST_F(PanelSwitchTest, ACycleSwitchWithoutOptionsDoesNothing)
{
    auto view = build<CyclePanelSwitch>({"chorus", "NONE", {}});
    EXPECT_FALSE(view->hasOptions());
    EXPECT_TRUE(view->chipArea().isEmpty());
    const int before = static_cast<int>(controller->patch().chorus);
    // Both advance() and a tap are tried, and neither may write.
    view->advance();
    test::click(*view, {5.0f, 5.0f});
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(controller->patch().chorus, before);
    // The test passes as long as painting completes with no option to draw.
    test::paintToImage(*view); // paints its caption alone, without reaching for an option
}

TEST_F(PanelSwitchTest, ACycleChipIsAtLeastFortyWide)
{
    auto view = build<CyclePanelSwitch>({"chorus", "MODE", switchoptions::chorus});
    // The chorus options fit within the 40-pt minimum; a longer position makes the chip wider.
    EXPECT_FLOAT_EQ(view->chipArea().getWidth(), 40.0f);
    static constexpr std::array<std::string_view, 1> longer{"A LONGER POSITION"};
    auto wide = build<CyclePanelSwitch>({"chorus", "MODE", longer});
    EXPECT_GT(wide->chipArea().getWidth(), 40.0f);
}

} // namespace
} // namespace q51
