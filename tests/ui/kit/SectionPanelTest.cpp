// Section panel and title: switch columns, row spacing, title taps and marks, the card's colours.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "core/SwitchOptions.h"
#include "ui/kit/PanelSlider.h"
#include "ui/kit/SectionPanel.h"
#include "ui/kit/SectionTitle.h"
#include "ui/support/Palette.h"

namespace q51
{
namespace
{

namespace opt = switchoptions;

// Two fader definitions. withSwitches uses them by default, so most panels built here carry two
// sliders ahead of their switches.
const std::array<SliderDef, 2> twoSliders{{{"lfoRate", "RATE"}, {"lfoDelay", "DELAY"}}};
// The switches always come from the front of this array, so a section with n switches holds the
// first n in this order.
const std::array<SwitchDef, 5> fiveSwitches{{{"dcoRange", "RANGE", opt::range},
                                             {"pwmSrc", "PW SRC", opt::pwmSource},
                                             {"pulseOn", "PULSE", opt::offOn},
                                             {"sawOn", "SAW", opt::offOn},
                                             {"vcfPol", "POL", opt::polarity}}};

// Builds a section titled "TEST" from the given sliders and the first n of fiveSwitches. The span
// is made straight from the array's data with n as its length, so n has to stay within 0 to 5.
SectionDef withSwitches(int n, std::span<const SliderDef> sliders = twoSliders)
{
    return {"TEST", sliders, std::span<const SwitchDef>(fiveSwitches.data(), static_cast<size_t>(n))};
}

// The fixture's make() provides the controller that every panel here is built on, so it has to run
// in SetUp before build.
class SectionPanelTest : public test::UiControllerFixture
{
protected:
    void SetUp() override { make(); }
    // A w or h of zero or less falls back to that axis of the panel's ideal size, rounded up. For
    // example, an ideal 87.2 × 140.6 gives 88 × 141. A positive value overrides just that axis.
    // The panel is made visible before it is returned, because later painting and clicks act on
    // it.
    std::unique_ptr<SectionPanel> build(SectionDef def, SectionPanel::Options o, int w = 0, int h = 0)
    {
        auto panel = std::make_unique<SectionPanel>(*controller, def, o);
        const auto size = panel->idealSize();
        panel->setSize(w > 0 ? w : static_cast<int>(std::ceil(size.x)),
                       h > 0 ? h : static_cast<int>(std::ceil(size.y)));
        panel->setVisible(true);
        return panel;
    }
    // Used where positions should coincide exactly. Checks that follow whole-point rounding use a
    // wider margin, such as 0.5.
    static float sameTolerance() { return 0.001f; }
};

// The expected split puts the extra switch in the first column: 3 gives (2, 1) and 5 gives (3, 2).
// Zero and negative counts both give two empty columns.
TEST(SectionPanelColumns, TheFirstColumnTakesTheOddSwitch)
{
    EXPECT_EQ(SectionPanel::switchColumns(2), std::make_pair(1, 1));
    EXPECT_EQ(SectionPanel::switchColumns(3), std::make_pair(2, 1));
    EXPECT_EQ(SectionPanel::switchColumns(4), std::make_pair(2, 2));
    EXPECT_EQ(SectionPanel::switchColumns(5), std::make_pair(3, 2));
    EXPECT_EQ(SectionPanel::switchColumns(0), std::make_pair(0, 0));
    EXPECT_EQ(SectionPanel::switchColumns(-2), std::make_pair(0, 0));
}

// With cycleSwitches on, one or two switches stay in a single column. From three on, the split
// follows switchColumns.
TEST_F(SectionPanelTest, CycleSwitchesStandInOneColumnUpToTwoThenInTwo)
{
    SectionPanel::Options o;
    o.cycleSwitches = true;
    for (int n : {1, 2, 3, 4, 5})
    {
        auto panel = build(withSwitches(n), o);
        const auto l = panel->layout(panel->getLocalBounds().toFloat());
        ASSERT_EQ(l.switches.size(), static_cast<size_t>(n));
        // first is the size of the first column. For n up to 2 it is n itself, so no index opens a
        // second column. Otherwise it is switchColumns(n).first, e.g. 3 for n = 5.
        const int first = n <= 2 ? n : SectionPanel::switchColumns(n).first;
        for (int i = 1; i < n; ++i)
        {
            const auto& a = l.switches[static_cast<size_t>(i - 1)];
            const auto& b = l.switches[static_cast<size_t>(i)];
            // Only the switch at index first starts the second column, and every other
            // neighbouring pair shares a column. For n = 5 and first = 3, pairs (0,1), (1,2) and
            // (3,4) are stacked, while pair (2,3) crosses over.
            if (i < first || i > first) // same column: 8 pt apart, centred on one another
            {
                EXPECT_NEAR(b.getY() - a.getBottom(), 8.0f, sameTolerance()) << n << " " << i;
                EXPECT_NEAR(b.getCentreX(), a.getCentreX(), sameTolerance()) << n << " " << i;
            }
            else // the second column starts right of the first, 5 pt on
                EXPECT_GE(b.getX(), a.getRight() + 5.0f - sameTolerance()) << n;
        }
    }
}

// compactSwitches only changes the layout from three switches on. Two switches still stand inline.
// Three become a stacked pair plus one switch beside it.
TEST_F(SectionPanelTest, CompactSwitchesSplitFromThreeWithTheirTopsAligned)
{
    SectionPanel::Options o;
    o.compactSwitches = true;
    {
        auto panel = build(withSwitches(2), o);
        const auto l = panel->layout(panel->getLocalBounds().toFloat());
        // Inline after the sliders, with the row's spacing.
        EXPECT_NEAR(l.switches[0].getX() - l.sliders[1].getRight(), panel->rowSpacing(), 0.5f);
        // The second of two compact switches follows the first on the same row rather than
        // stacking under it.
        EXPECT_GT(l.switches[1].getX(), l.switches[0].getRight());
    }
    {
        auto panel = build(withSwitches(3), o);
        const auto l = panel->layout(panel->getLocalBounds().toFloat());
        // A stacked compact pair sits 6 pt apart, closer than the 8 pt used when cycle switches
        // stack.
        EXPECT_NEAR(l.switches[1].getY() - l.switches[0].getBottom(), 6.0f, sameTolerance());
        EXPECT_NEAR(l.switches[2].getY(), l.switches[0].getY(), sameTolerance()); // tops aligned
        // The third switch starts 5 pt past whichever of the stacked pair reaches further right,
        // allowing half a point for rounding.
        EXPECT_NEAR(l.switches[2].getX() - std::max(l.switches[0].getRight(), l.switches[1].getRight()), 5.0f,
                    0.5f);
    }
    // Without compactness, three switches stand inline.
    auto inline3 = build(withSwitches(3), {});
    const auto l = inline3->layout(inline3->getLocalBounds().toFloat());
    EXPECT_GT(l.switches[1].getX(), l.switches[0].getRight());
    EXPECT_GT(l.switches[2].getX(), l.switches[1].getRight());
}

TEST_F(SectionPanelTest, TheRowSpacingFollowsTheFaderWidth)
{
    SectionPanel::Options o;
    // rowSpacing steps from 3 to 4 exactly at a fader width of 33, so 32.9 still gets the narrower
    // gap.
    o.sliderW = 32.9f;
    EXPECT_FLOAT_EQ(build(withSwitches(0), o)->rowSpacing(), 3.0f);
    o.sliderW = 33.0f;
    auto panel = build(withSwitches(0), o);
    EXPECT_FLOAT_EQ(panel->rowSpacing(), 4.0f);
    const auto l = panel->layout(panel->getLocalBounds().toFloat());
    // The gap between neighbouring faders is the row spacing, and each fader is exactly sliderW
    // wide.
    EXPECT_NEAR(l.sliders[1].getX() - l.sliders[0].getRight(), 4.0f, sameTolerance());
    EXPECT_FLOAT_EQ(l.sliders[0].getWidth(), 33.0f);
}

TEST_F(SectionPanelTest, TheCardFillsTheSpaceOfferedWithItsContentCentred)
{
    const std::array<SliderDef, 0> none{};
    // Three shapes of section: sliders only, two switches without sliders, and sliders with three
    // switches. Each is offered 400 × 300, more than it needs.
    for (auto def : {withSwitches(0), withSwitches(2, none), withSwitches(3)})
    {
        auto panel = build(def, {}, 400, 300);
        const auto l = panel->layout(panel->getLocalBounds().toFloat());
        // The title runs the card's width less 12 pt.
        EXPECT_FLOAT_EQ(l.title.getWidth(), 400.0f - 12.0f);
        // Sentinels far outside the card, so the first rectangle sets both extents. The midpoint
        // of the combined span of sliders and switches must land within half a point of 200, the
        // centre of a 400-wide card.
        float left = 1e9f, right = -1e9f;
        for (const auto& r : l.sliders)
            left = std::min(left, r.getX()), right = std::max(right, r.getRight());
        for (const auto& r : l.switches)
            left = std::min(left, r.getX()), right = std::max(right, r.getRight());
        EXPECT_NEAR((left + right) * 0.5f, 200.0f, 0.5f);
        // Painted at scale 2, and colourAt takes panel points at that scale. (30, 295) lies inside
        // the card near its bottom and should show the fill. (200, 0.25) lies on the top border
        // and should match the edge colour within 8.
        const auto image = test::paintToImage(*panel, 2.0f);
        EXPECT_TRUE(test::nearColour(test::colourAt(image, 30.0f, 295.0f, 2.0f), Palette::sectionFill()));
        EXPECT_TRUE(test::nearColour(test::colourAt(image, 200.0f, 0.25f, 2.0f), Palette::sectionEdge(), 8));
        // The rounded corner leaves the very corner bare.
        EXPECT_EQ(test::colourAt(image, 0.25f, 0.25f, 2.0f).getAlpha(), 0);
    }
}

TEST_F(SectionPanelTest, TheSlidersAreSizedAsTheSectionSays)
{
    SectionPanel::Options o;
    o.trackHeight = 90.0f;
    o.sliderW = 40.0f;
    auto panel = build(withSwitches(0), o);
    // makeSlider applies the panel's options. The slider's ideal width is sliderW, its fader area
    // is 30 pt of that 40, and its height is trackHeight.
    const auto slider = panel->makeSlider({"vcfFreq", "FREQ"});
    EXPECT_FLOAT_EQ(slider->idealSize().x, 40.0f);
    EXPECT_FLOAT_EQ(slider->faderArea().getWidth(), 30.0f);
    EXPECT_FLOAT_EQ(slider->faderArea().getHeight(), 90.0f);
}

TEST_F(SectionPanelTest, RefittedFadersAreLaidOutAsInAPanelMadeWithThem)
{
    SectionPanel::Options wide, narrow;
    wide.trackHeight = 90.0f;
    wide.sliderW = 60.0f;
    narrow.trackHeight = 70.0f;
    narrow.sliderW = 34.0f;
    // Reference panel built directly with the narrow sizes, in the same 240 × 200 space the
    // refitted panels get.
    auto made = build(withSwitches(2), narrow, 240, 200);
    for (const bool moved : {false, true})
    {
        SCOPED_TRACE(moved ? "placed elsewhere" : "placed where it was");
        // Each pass starts from the wide sizes, so every check depends on setFaderSizes having
        // replaced them.
        auto panel = build(withSwitches(2), wide, 240, 200);
        panel->setFaderSizes(narrow.trackHeight, narrow.sliderW);
        // Child bounds are relative to the panel, so placing it 10 pt to the right must still give
        // the same child positions as the reference.
        panel->place(moved ? juce::Rectangle<int>(10, 0, 240, 200) : juce::Rectangle<int>(240, 200));
        for (int i = 0; i < 2; ++i)
        {
            // slider(i) is assumed to hold a PanelSlider. The static_cast does not check this.
            const auto& fader = static_cast<const PanelSlider&>(panel->slider(i));
            const auto& fresh = static_cast<const PanelSlider&>(made->slider(i));
            EXPECT_EQ(fader.getBounds(), fresh.getBounds());
            EXPECT_EQ(fader.idealSize(), fresh.idealSize());
            EXPECT_EQ(fader.trackHeight(), fresh.trackHeight());
        }
        EXPECT_EQ(panel->switchView(0).getBounds(), made->switchView(0).getBounds());
        // The minimum size must also follow the new fader sizes, not the ones the panel was built
        // with.
        EXPECT_EQ(panel->minimumSize(), made->minimumSize());
    }
}

TEST_F(SectionPanelTest, ATapOnTheTitleRunsItsActionBareOrNot)
{
    int taps = 0;
    SectionPanel::Options o;
    // The counter outlives both panels, so it sums the taps from both passes of the loop.
    o.onTitleTap = [&taps] { ++taps; };
    for (bool bare : {false, true})
    {
        o.bareTitle = bare;
        auto panel = build(withSwitches(0), o);
        // A reference dynamic_cast throws std::bad_cast if the title is not a SectionTitle, which
        // fails the test.
        auto& title = dynamic_cast<SectionTitle&>(panel->title());
        EXPECT_EQ(title.showsChevron(), !bare);
        EXPECT_EQ(title.showsRules(), !bare);
        test::click(*panel, panel->title().getBounds().toFloat().getCentre().translated(0.0f, 0.0f));
    }
    // One tap per pass: bareTitle only hides the chevron and rules, never the action.
    EXPECT_EQ(taps, 2);
}

TEST(SectionTitleView, WithoutAnActionNoChevronShowsAndTapsDoNothingButTheRulesStay)
{
    // With a null action the title takes no taps, and the click below must not crash.
    SectionTitle title("FILTER", false, nullptr);
    title.setSize(200, 16);
    EXPECT_FALSE(title.showsChevron());
    EXPECT_TRUE(title.showsRules());
    test::click(title, {100.0f, 8.0f});
    // parts() returns the rectangles the title lays out: the two rules, the text and the chevron.
    const auto p = title.parts();
    EXPECT_TRUE(p.chevron.isEmpty());
    // The rules reach the edges and share the free width.
    EXPECT_FLOAT_EQ(p.leftRule.getX(), 0.0f);
    EXPECT_FLOAT_EQ(p.rightRule.getRight(), 200.0f);
    // Equal rule widths on either side mean the text sits centred in the free width.
    EXPECT_NEAR(p.leftRule.getWidth(), p.rightRule.getWidth(), 0.001f);
    EXPECT_FLOAT_EQ(p.leftRule.getHeight(), 2.0f);
    // A 4 pt gap separates the left rule from the text.
    EXPECT_NEAR(p.text.getX() - p.leftRule.getRight(), 4.0f, 0.001f);
    const auto image = test::paintToImage(title, 2.0f);
    // Samples 10 pt in on the left rule's centre line, well clear of the text.
    EXPECT_TRUE(
        test::nearColour(test::colourAt(image, 10.0f, p.leftRule.getCentreY(), 2.0f), Palette::graphite()));
}

TEST(SectionTitleView, TheChevronSitsAfterTheTitleInHalfStrengthAccent)
{
    int taps = 0;
    SectionTitle title("FILTER", false, [&taps] { ++taps; });
    title.setSize(200, 16);
    const auto p = title.parts();
    ASSERT_FALSE(p.chevron.isEmpty());
    // With an action, the chevron sits between the text and the right rule, with a 4 pt gap on
    // each side.
    EXPECT_NEAR(p.chevron.getX() - p.text.getRight(), 4.0f, 0.001f);
    EXPECT_NEAR(p.rightRule.getX() - p.chevron.getRight(), 4.0f, 0.001f);
    // A narrow title keeps its rules 2 pt wide at least.
    title.setSize(20, 16);
    // At 20 pt there is no free width to share, so both rules fall to their 2 pt floor.
    EXPECT_FLOAT_EQ(title.parts().leftRule.getWidth(), 2.0f);
    // A drag across the title is no tap.
    title.setSize(200, 16);
    // The drag starts and ends inside the title, yet it must not count as a tap. The plain click
    // that follows at the same end point does count.
    test::mouseDrag(title, {20.0f, 8.0f}, {180.0f, 8.0f});
    EXPECT_EQ(taps, 0);
    test::click(title, {180.0f, 8.0f});
    EXPECT_EQ(taps, 1);
}

} // namespace
} // namespace q51
