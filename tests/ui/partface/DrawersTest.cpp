/*
 * Checks the KEY and ARP drawers against a controller. Tapping a chip writes the key root, the
 * scale or an arp parameter, and chips light from controller state after each refresh. On a narrow
 * face the rows scroll in viewports. There, edge marks show that a row goes on, taps on a mark
 * scroll the row and never pick a chip, and the chosen chips are scrolled into view.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "app/Notices.h"
#include "core/ScaleType.h"
#include "ui/kit/MiniHSlider.h"
#include "ui/kit/Tag.h"
#include "ui/partface/ArpDrawer.h"
#include "ui/partface/KeyDrawer.h"
#include "ui/partface/PerformanceActions.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelText.h"

namespace q51
{
namespace
{

// A drawer alone, wide enough for every chip, tapped through synthetic clicks.
template <class Drawer> class DrawerTest : public test::UiControllerFixture
{
protected:
    // Each call makes a fresh controller and a drawer 1400 points wide, with its ideal height
    // rounded up.
    Drawer& drawer()
    {
        make();
        view = std::make_unique<Drawer>(*controller);
        view->setVisible(true);
        view->setBounds(0, 0, 1400, static_cast<int>(std::ceil(view->idealHeight())));
        return *view;
    }
    void tap(juce::Component& c)
    {
        const auto at = view->getLocalPoint(&c, c.getLocalBounds().getCentre().toFloat());
        // The assertion makes sure the chip is the topmost component at its centre, so the click
        // really reaches it.
        ASSERT_EQ(view->getComponentAt(at.roundToInt()), &c);
        test::click(*view, at);
        // The drawer reflects controller state only on refresh, so every tap ends with one.
        view->refresh();
    }

    std::unique_ptr<Drawer> view;
};

using KeyDrawerTest = DrawerTest<KeyDrawer>;
using ArpDrawerTest = DrawerTest<ArpDrawer>;

TEST_F(KeyDrawerTest, RootChipsPickTheRoot)
{
    auto& d = drawer();
    EXPECT_TRUE(d.rootChip(0).isActive());
    tap(d.rootChip(6));
    EXPECT_EQ(controller->keyRoot(), 6);
    // Exactly one root chip is lit.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(d.rootChip(i).isActive(), i == 6) << i;
}

TEST_F(KeyDrawerTest, ScaleChipsToggleAndTheHintFollows)
{
    auto& d = drawer();
    // With no scale set, the hint shows the no-scale notice.
    EXPECT_EQ(d.hint(), juceString(noticeText(Notice::noScale)));
    EXPECT_FALSE(d.offChip().isActive());

    tap(d.rootChip(2));
    tap(d.scaleChip(0)); // Major
    ASSERT_TRUE(controller->keyScaleName());
    EXPECT_EQ(*controller->keyScaleName(), "Major");
    EXPECT_TRUE(d.scaleChip(0).isActive());
    EXPECT_FALSE(d.offChip().isActive()); // never lit
    // With root 2 and Major, the hint spells the scale's notes from D, with sharps, separated by
    // two spaces.
    EXPECT_EQ(d.hint(), juce::String::fromUTF8("D  E  F\u266F  G  A  B  C\u266F"));

    tap(d.scaleChip(0)); // again: cleared
    EXPECT_FALSE(controller->keyScaleName());
    for (int i = 0; i < static_cast<int>(ScaleType::all().size()); ++i)
        EXPECT_FALSE(d.scaleChip(i).isActive());
    EXPECT_EQ(d.hint(), juceString(noticeText(Notice::noScale)));
    // With the scale cleared, the key label goes back to plain KEY.
    EXPECT_EQ(controller->keyLabel(), "KEY");

    tap(d.scaleChip(12)); // Harmonic Minor
    EXPECT_EQ(*controller->keyScaleName(), "Harmonic Minor");
    tap(d.offChip());
    EXPECT_FALSE(controller->keyScaleName());
    EXPECT_FALSE(d.offChip().isActive());
}

TEST_F(KeyDrawerTest, StoredUnknownScaleLightsNoScaleChip)
{
    auto& d = drawer();
    // A stored scale name that matches no ScaleType lights no chip and brings back the no-scale
    // hint.
    controller->setKeyScaleName(std::string("Not A Scale"));
    d.refresh();
    for (int i = 0; i < static_cast<int>(ScaleType::all().size()); ++i)
        EXPECT_FALSE(d.scaleChip(i).isActive());
    EXPECT_EQ(d.hint(), juceString(noticeText(Notice::noScale)));
}

// The KEY drawer on a 600-point part face, where the scale row is wider than the drawer.
class NarrowKeyDrawerTest : public test::UiControllerFixture
{
protected:
    KeyDrawer& drawer()
    {
        // make() runs only if no controller exists yet, so a test can set controller state first
        // and the drawer is built seeing it.
        if (!controller) make();
        view = std::make_unique<KeyDrawer>(*controller);
        view->setVisible(true);
        view->setBounds(0, 0, 584, static_cast<int>(std::ceil(view->idealHeight())));
        return *view;
    }
    // Whether the whole chip shows in its row's viewport.
    static bool inView(DrawerRow& row, const juce::Component& chip)
    {
        const auto* viewport = row.viewport();
        const auto shown = viewport->getViewArea();
        // The view area is in content coordinates, as the chip bounds are, so containment means
        // the whole chip is on screen.
        return shown.contains(chip.getBounds());
    }
    // Whether the chip shows whole and no edge mark lies over it.
    static bool clearOfTheMarks(DrawerRow& row, const juce::Component& chip)
    {
        auto shown = row.viewport()->getViewArea().toFloat();
        // Each visible mark covers edgeMark points at its edge, so that strip is trimmed before
        // testing containment.
        if (row.goesOnLeft()) shown.removeFromLeft(DrawerRow::edgeMark);
        if (row.goesOnRight()) shown.removeFromRight(DrawerRow::edgeMark);
        return shown.contains(chip.getBounds().toFloat());
    }
    std::unique_ptr<KeyDrawer> view;
};

TEST_F(NarrowKeyDrawerTest, TheScaleRowShowsItGoesOnPastTheEdge)
{
    auto& d = drawer();
    auto& row = d.scaleRow();
    // The content is wider than the row, so at scroll 0 only the right mark shows.
    ASSERT_GT(row.contentWidth(), static_cast<float>(row.getWidth()));
    EXPECT_TRUE(row.goesOnRight());
    EXPECT_FALSE(row.goesOnLeft());

    // Where the row goes on it fades into the drawer's fill: its last column, clear of the chevron.
    const auto image = test::paintToImage(d, 1.0f);
    const auto r = row.getBounds();
    const auto atRightEdge = image.getPixelAt(r.getRight() - 1, r.getY() + 3);
    // The row's last column at y + 3 fades to within 3 of the section fill.
    EXPECT_TRUE(test::nearColour(atRightEdge, Palette::sectionFill(), 3))
        << atRightEdge.toDisplayString(false);
    // Pixels near the label colour in the last 10 columns count as the chevron, and more than 4
    // must be found.
    int chevron = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getRight() - 10; x < r.getRight(); ++x)
            if (test::nearColour(image.getPixelAt(x, y), Palette::label(), 40)) ++chevron;
    EXPECT_GT(chevron, 4);

    // Scrolled to its end, the mark moves to the left edge.
    row.viewport()->setViewPosition(static_cast<int>(row.contentWidth()), 0);
    EXPECT_FALSE(row.goesOnRight());
    EXPECT_TRUE(row.goesOnLeft());
    const auto scrolled = test::paintToImage(d, 1.0f);
    EXPECT_TRUE(test::nearColour(scrolled.getPixelAt(r.getX(), r.getY() + 3), Palette::sectionFill(), 3));
}

TEST_F(NarrowKeyDrawerTest, AnEdgeMarkScrollsItsRowAndNeverPicksTheChipUnderIt)
{
    make();
    // Major is set before the drawer is built, so any chip picked by a tap on a mark would show as
    // a change.
    controller->setKeyScaleName(std::string("Major"));
    auto& d = drawer();
    auto& row = d.scaleRow();
    ASSERT_TRUE(row.goesOnRight());
    const auto r = row.getBounds().toFloat();
    const auto chosen = [this] { return controller->keyScaleName().value_or("none"); };

    // Anywhere on the right mark, a tap scrolls the row on and picks nothing; what lay under the
    // mark comes clear of it.
    for (float x = r.getRight() - DrawerRow::edgeMark + 1.0f; x < r.getRight(); x += 2.0f)
    {
        row.viewport()->setViewPosition(0, 0);
        const auto under = row.viewport()->getViewArea().toFloat().withTrimmedLeft(x - r.getX());
        const juce::Component* underTheMark = nullptr;
        for (int i = 0; i < static_cast<int>(ScaleType::all().size()); ++i)
            if (d.scaleChip(i).getBounds().toFloat().intersects(under.withWidth(1.0f)))
                underTheMark = &d.scaleChip(i);
        test::click(d, {x, r.getCentreY()});
        d.refresh();
        EXPECT_EQ(chosen(), "Major") << "a tap at " << x << " on the mark chose";
        EXPECT_GT(row.viewport()->getViewPositionX(), 0) << x;
        if (underTheMark != nullptr)
        {
            EXPECT_TRUE(clearOfTheMarks(row, *underTheMark)) << "what lay under the mark at " << x;
        }
    }

    // Taps on the right mark go on to the end, then the left one brings the row back; none picks.
    const juce::Point<float> rightChevron(r.getRight() - 5.0f, r.getCentreY());
    const juce::Point<float> leftChevron(r.getX() + 5.0f, r.getCentreY());
    for (int i = 0; i < 8 && row.goesOnRight(); ++i)
        test::click(d, rightChevron);
    EXPECT_FALSE(row.goesOnRight());
    ASSERT_TRUE(row.goesOnLeft());
    for (int i = 0; i < 8 && row.goesOnLeft(); ++i)
        test::click(d, leftChevron);
    // The left mark scrolls the row all the way back to 0.
    EXPECT_EQ(row.viewport()->getViewPositionX(), 0);
    d.refresh();
    EXPECT_EQ(chosen(), "Major");
}

TEST_F(NarrowKeyDrawerTest, TheChosenScaleAndRootAreBroughtIntoView)
{
    make();
    // Root 11 and the last scale are stored before the drawer exists, so building the drawer is
    // what scrolls both chips clear of the marks.
    controller->setKeyRoot(11);
    controller->setKeyScaleName(std::string("Harmonic Minor"));
    auto& d = drawer();
    const int last = static_cast<int>(ScaleType::all().size()) - 1;
    EXPECT_TRUE(clearOfTheMarks(d.scaleRow(), d.scaleChip(last)));
    EXPECT_FALSE(d.scaleRow().goesOnRight()) << "the last scale shown, the row's end is in view";
    EXPECT_TRUE(clearOfTheMarks(d.rootRow(), d.rootChip(11)));

    // The player scrolls back; a refresh that changes nothing leaves the row where they put it.
    d.scaleRow().viewport()->setViewPosition(0, 0);
    d.refresh();
    EXPECT_FALSE(inView(d.scaleRow(), d.scaleChip(last)));
    // A new choice is brought into view, clear of the mark over the edge it is near.
    controller->setKeyScaleName(std::string(ScaleType::all()[static_cast<std::size_t>(last - 1)].name));
    d.refresh();
    EXPECT_TRUE(clearOfTheMarks(d.scaleRow(), d.scaleChip(last - 1)));
}

TEST_F(ArpDrawerTest, OffIsLitUntilAModeIsPicked)
{
    auto& d = drawer();
    EXPECT_TRUE(d.offChip().isActive());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(d.modeChip(i).isActive());
    // The first range chip is lit even while the arpeggiator is off.
    EXPECT_TRUE(d.rangeChip(0).isActive()); // range lit while off

    // Picking a mode writes both arpOn and arpMode. OFF clears only arpOn, so mode 1 is still
    // stored.
    tap(d.modeChip(1));
    EXPECT_EQ(controller->patch().value("arpOn"), 1.0);
    EXPECT_EQ(controller->patch().value("arpMode"), 1.0);
    EXPECT_TRUE(d.modeChip(1).isActive());
    EXPECT_FALSE(d.offChip().isActive());

    tap(d.offChip());
    EXPECT_EQ(controller->patch().value("arpOn"), 0.0);
    EXPECT_EQ(controller->patch().value("arpMode"), 1.0);
    EXPECT_TRUE(d.offChip().isActive());
    EXPECT_FALSE(d.modeChip(1).isActive());
}

TEST_F(ArpDrawerTest, RangeSoloAndTiltChipsWriteTheirParameters)
{
    auto& d = drawer();
    tap(d.rangeChip(2));
    // Range chip index 2 writes 3, one more than its index.
    EXPECT_EQ(controller->patch().value("arpRange"), 3.0);
    EXPECT_TRUE(d.rangeChip(2).isActive());
    EXPECT_FALSE(d.rangeChip(0).isActive());

    // Poly is lit by default. Solo writes soloOn 1, and poly writes it back to 0.
    EXPECT_TRUE(d.polyChip().isActive());
    tap(d.soloChip());
    EXPECT_EQ(controller->patch().value("soloOn"), 1.0);
    EXPECT_TRUE(d.soloChip().isActive());
    EXPECT_FALSE(d.polyChip().isActive());
    tap(d.polyChip());
    EXPECT_EQ(controller->patch().value("soloOn"), 0.0);

    EXPECT_TRUE(d.destChip(0).isActive());
    // A destination chip writes its index as tiltDest.
    tap(d.destChip(1));
    EXPECT_EQ(controller->patch().value("tiltDest"), 1.0);
    EXPECT_TRUE(d.destChip(1).isActive());
    EXPECT_FALSE(d.destChip(0).isActive());
}

TEST_F(ArpDrawerTest, SlidersWriteGlideAndTilt)
{
    auto& d = drawer();
    for (auto* slider : {&d.glideSlider(), &d.tiltSlider()})
    {
        const auto track = slider->trackArea();
        // Each click lands 75 % along the slider's track, converted from slider to drawer
        // coordinates, so each parameter should read about 0.75 within 0.02.
        const auto at = view->getLocalPoint(
            slider, juce::Point<float>(track.getX() + 0.75f * track.getWidth(), track.getCentreY()));
        test::click(*view, at);
    }
    EXPECT_NEAR(controller->patch().value("glide"), 0.75, 0.02);
    EXPECT_NEAR(controller->patch().value("tiltAmt"), 0.75, 0.02);
}

} // namespace
} // namespace q51
