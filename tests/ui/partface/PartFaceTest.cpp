/*
 * Tests how PartFace lays out its section panels, page chips, display, performance cluster,
 * drawers and keyboard across window sizes. A wide face shows two rows of panels on one page. A
 * narrow one splits the rows into pages chosen by chips. A short one shows a single SOUND panel
 * with a compact display. The fixture's face() rebuilds the view at a given size, and tap() clicks
 * a child and then refreshes it. Later tests check that resizing a face reuses its children and
 * matches a freshly built face at that size, that only one drawer opens at a time, and that the
 * cluster drives the controller.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "core/ScaleType.h"
#include "ui/display/SoundDisplay.h"
#include "ui/keyboard/KeyboardView.h"
#include "ui/kit/DarkButton.h"
#include "ui/kit/PanelSlider.h"
#include "ui/kit/SectionPanel.h"
#include "ui/partface/ArpDrawer.h"
#include "ui/partface/KeyDrawer.h"
#include "ui/partface/PartFace.h"
#include "ui/partface/PerformanceCluster.h"
#include "ui/support/Palette.h"

namespace q51
{
namespace
{

class PartFaceTest : public test::UiControllerFixture
{
protected:
    // Builds a new face on each call and replaces the previous one, so a reference returned by an
    // earlier call dangles after the next call.
    PartFace& face(int w, int h)
    {
        // The controller is made only once, so state a test set on it before calling face() (key
        // root, scale, arp, hold) carries into every face it builds.
        if (!controller) make();
        view = std::make_unique<PartFace>(PanelContext{*controller, main, *standard});
        view->setVisible(true); // synthetic clicks find children of a visible view only
        view->setBounds(0, 0, w, h);
        return *view;
    }
    // Clicks the middle of a child of the face.
    void tap(juce::Component& c)
    {
        test::click(*view, view->getLocalPoint(&c, c.getLocalBounds().getCentre().toFloat()));
        // Chip lights and labels follow the controller only after a refresh, and the assertions
        // after a tap read them straight away.
        view->refresh();
    }
    // Names of the panels on the current page, in the order sectionPanels() returns them, so a
    // comparison also checks their order.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> t;
        for (auto* p : view->sectionPanels())
            t.push_back(p->getName().toStdString());
        return t;
    }

    // Owns the face under test; the references handed out by face() point into it.
    std::unique_ptr<PartFace> view;
};

TEST_F(PartFaceTest, WideFaceShowsTwoRowsOnOnePageOverA37KeyKeyboard)
{
    auto& f = face(1000, 700);
    // With no pages there are no chips, and with room for panels there is no SOUND display.
    EXPECT_EQ(f.sectionPanels().size(), 8u);
    EXPECT_TRUE(f.pageChips().empty());
    EXPECT_EQ(f.display(), nullptr);
    EXPECT_EQ(f.keyboard().keys().size(), 37u);
    EXPECT_EQ(f.keyboard().getHeight(), 170);
    // The keyboard's bottom edge at 692 leaves an 8-point margin above the face's 700-point
    // bottom.
    EXPECT_EQ(f.keyboard().getBottom(), 692);
    EXPECT_EQ(f.cluster().getHeight(), 32);
    // Both rows 229 high, the first at the top.
    EXPECT_EQ(f.sectionPanels()[0]->getY(), 8);
    EXPECT_EQ(f.sectionPanels()[0]->getHeight(), 229);
    // The second row starts one 8-point gap below the first: 8 + 229 + 8 = 245.
    EXPECT_EQ(f.sectionPanels()[2]->getY(), 8 + 229 + 8);
}

TEST_F(PartFaceTest, NarrowFacePagesItsRowsAndChipsSwitchThePage)
{
    auto& f = face(600, 700);
    ASSERT_EQ(f.pageChips().size(), 2u);
    EXPECT_EQ(f.pageChips()[0]->label(), juce::String::fromUTF8("OSC \u00B7 FILTER"));
    EXPECT_TRUE(f.pageChips()[0]->isLit());
    EXPECT_FALSE(f.pageChips()[1]->isLit());
    EXPECT_EQ(f.pageChips()[0]->getHeight(), 26);
    EXPECT_EQ(titles(), (std::vector<std::string>{"OSCILLATOR", "FILTER"}));
    EXPECT_EQ(f.sectionPanels()[0]->getHeight(), 206);
    // At 600 wide the keyboard drops from 37 keys to 25.
    EXPECT_EQ(f.keyboard().keys().size(), 25u);

    auto* tapped = f.pageChips()[1];
    tap(*tapped);
    EXPECT_EQ(f.partPage(), 1);
    // Pointer equality shows the chips were not rebuilt while the tapped chip was handling its own
    // click.
    EXPECT_EQ(f.pageChips()[1], tapped) << "the tapped chip outlives its own tap";
    EXPECT_TRUE(f.pageChips()[1]->isLit());
    EXPECT_EQ(titles(), (std::vector<std::string>{"ENVELOPE", "AMP", "LFO", "CHORUS", "DELAY", "GLIDE"}));
}

TEST_F(PartFaceTest, APageBeyondTheLastShowsTheLast)
{
    auto& f = face(600, 700);
    // The requested page 3 is clamped to the last page, index 1, and place() then names that
    // page's first panel.
    f.setPartPage(3);
    EXPECT_EQ(f.partPage(), 1);
    EXPECT_EQ(f.place(), "ENVELOPE");
    EXPECT_TRUE(f.pageChips()[1]->isLit());
}

TEST_F(PartFaceTest, APageChosenBeforeTheGridShowsIsTakenWhenItDoes)
{
    // At this size there is no paging, yet the requested page is stored and used once a paged grid
    // appears.
    auto& f = face(600, 500); // the SOUND panel: no pages
    f.setPartPage(1);
    view->setSize(600, 700);
    EXPECT_EQ(f.partPage(), 1);
    EXPECT_EQ(titles().front(), "ENVELOPE");
    // Narrower, a row a page: the page holding the player's row.
    view->setSize(600, 620);
    // With the drawer open there is room for only one row per page, so page 1 is remapped to the
    // page that holds the ENVELOPE row, which is three panels wide.
    f.setDrawers({.keyOpen = true});
    EXPECT_EQ(titles(), (std::vector<std::string>{"ENVELOPE", "AMP", "LFO"}));
}

TEST_F(PartFaceTest, ShortFaceShowsTheSoundPanelAndACompactDisplay)
{
    auto& f = face(600, 500);
    EXPECT_EQ(titles(), (std::vector<std::string>{"SOUND"}));
    EXPECT_TRUE(f.pageChips().empty());
    ASSERT_NE(f.display(), nullptr);
    EXPECT_TRUE(f.display()->isCompact());
    EXPECT_EQ(f.display()->getHeight(), 48);
    // The short face gives the keyboard 150 points, less than the wide face's 170.
    EXPECT_EQ(f.keyboard().getHeight(), 150);

    view->setSize(400, 1000); // tall and narrow: the full display
    ASSERT_NE(f.display(), nullptr);
    EXPECT_FALSE(f.display()->isCompact());
    EXPECT_EQ(f.display()->getHeight(), 150);
    EXPECT_EQ(f.keyboard().keys().size(), 13u);

    view->setSize(900, 350);
    EXPECT_EQ(f.display(), nullptr);
    // At 350 high the display is dropped altogether and the keyboard shrinks to 126.
    EXPECT_EQ(f.keyboard().getHeight(), 126);
}

// Every shown view under `root`, depth first: its type, name and bounds in `root`, and what the
// size sets in it (a chip's label and light, a fader's track, the display's form).
std::vector<std::string> shownViews(juce::Component& root, juce::Component& c)
{
    // Builds one text line per visible view, depth first, so two faces compare equal only if every
    // shown child matches in type, name, bounds and the state that depends on size.
    std::vector<std::string> views;
    for (auto* child : c.getChildren())
    {
        // Hidden children are left out, so a resized face may keep hidden views that a fresh face
        // never creates.
        if (!child->isVisible()) continue;
        // The typeid name is implementation-defined, but both faces are listed by the same build,
        // so the names compare like for like.
        auto view = std::string(typeid(*child).name()) + " '" + child->getName().toStdString() + "' " +
                    root.getLocalArea(child, child->getLocalBounds()).toString().toStdString();
        if (auto* chip = dynamic_cast<LitChip*>(child))
            view += " " + chip->label().toStdString() + (chip->isLit() ? " lit" : "");
        if (auto* fader = dynamic_cast<PanelSlider*>(child))
            view += " track " + std::to_string(fader->trackHeight());
        if (auto* display = dynamic_cast<SoundDisplay*>(child))
            view += display->isCompact() ? " compact" : " full";
        // Opacity is recorded because an opaque child changes what gets painted beneath it.
        if (child->isOpaque()) view += " opaque";
        views.push_back(view);
        for (auto& deeper : shownViews(root, *child))
            views.push_back(std::move(deeper));
    }
    return views;
}

TEST_F(PartFaceTest, AResizedFaceKeepsItsChildrenAndShowsWhatAFreshOneShows)
{
    auto& f = face(1000, 700);
    SoundDisplay* display = nullptr;
    auto* const filter = f.sectionPanels()[1];
    ASSERT_EQ(filter->getName(), "FILTER");
    // Through the display's forms, the compact SOUND panel, pages and the grid's two groupings.
    const struct
    {
        int w, h;
    } sizes[] = {{600, 500}, {400, 1000}, {1224, 900}, {600, 700}, {900, 350}, {1400, 700}, {1000, 700}};
    for (const auto size : sizes)
    {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        view->setSize(size.w, size.h);
        // A face built directly at this size gives the reference that the resized face must match.
        PartFace fresh(PanelContext{*controller, main, *standard});
        fresh.setBounds(0, 0, size.w, size.h);
        EXPECT_EQ(shownViews(*view, *view), shownViews(fresh, fresh));
        EXPECT_EQ(test::differingPixels(test::paintToImage(*view), test::paintToImage(fresh)), 0)
            << "what was drawn before the resize shows through";
        if (f.display() != nullptr)
        {
            // The first display seen is remembered, and every later size that shows a display must
            // reuse that same object.
            if (display == nullptr) display = f.display();
            EXPECT_EQ(f.display(), display) << "one display, in the form the size calls for";
        }
        for (auto* panel : f.sectionPanels())
        {
            if (panel->getName() == "FILTER")
            {
                EXPECT_EQ(panel, filter) << "one panel a section, refitted";
            }
            for (auto* child : panel->getChildren())
            {
                if (auto* fader = dynamic_cast<PanelSlider*>(child))
                {
                    // Framed to whole points around its column.
                    EXPECT_NEAR(fader->idealSize().x, fader->getWidth(), 2.0f)
                        << "a fader drawn to its column";
                }
            }
        }
    }
}

TEST_F(PartFaceTest, KeyAndArpChipsOpenOneDrawerAtATime)
{
    auto& f = face(600, 700);
    // The row height with no drawer open, used to check the shrink while a drawer is open and the
    // recovery once both are closed.
    const int rowsBefore = f.sectionPanels()[0]->getHeight();
    tap(f.cluster().arpChip());
    ASSERT_NE(f.arpDrawer(), nullptr);
    EXPECT_EQ(f.keyDrawer(), nullptr);
    // The drawer makes the rows lower; both rows of the page still fit, so the pages stay.
    EXPECT_EQ(f.sectionPanels().size(), 2u);
    EXPECT_EQ(f.pageChips().size(), 2u);
    EXPECT_LT(f.sectionPanels()[0]->getHeight(), rowsBefore);
    // The drawer sits between the grid and the cluster.
    EXPECT_LE(f.arpDrawer()->getBottom(), f.cluster().getY());
    EXPECT_GE(f.arpDrawer()->getY(), f.sectionPanels().back()->getBottom());

    // Tapping KEY while ARP is open swaps the drawers rather than opening both.
    tap(f.cluster().keyChip());
    EXPECT_NE(f.keyDrawer(), nullptr);
    EXPECT_EQ(f.arpDrawer(), nullptr);
    tap(f.cluster().keyChip());
    EXPECT_EQ(f.keyDrawer(), nullptr);
    EXPECT_EQ(f.arpDrawer(), nullptr);
    // Closing the last drawer gives the rows back their full height.
    EXPECT_EQ(f.sectionPanels()[0]->getHeight(), rowsBefore);
}

TEST_F(PartFaceTest, ClusterButtonsAndChips)
{
    auto& f = face(1000, 700);
    auto& cluster = f.cluster();
    tap(cluster.octaveUpButton());
    tap(cluster.octaveUpButton());
    tap(cluster.octaveUpButton());
    // Three taps upward from octave 0 stop at the limit of +2.
    EXPECT_EQ(controller->octave(), 2);
    tap(cluster.octaveDownButton());
    EXPECT_EQ(controller->octave(), 1);

    EXPECT_FALSE(cluster.holdChip().isLit());
    tap(cluster.holdChip());
    EXPECT_TRUE(controller->holdOn());
    EXPECT_TRUE(cluster.holdChip().isLit());

    EXPECT_EQ(cluster.keyChip().label(), "KEY");
    EXPECT_FALSE(cluster.keyChip().isLit());
    // Root 9 with the Minor scale gives the label "A MIN", and the chip is lit once a scale is
    // set.
    controller->setKeyRoot(9);
    controller->setKeyScaleName(std::string("Minor"));
    f.refresh();
    EXPECT_EQ(cluster.keyChip().label(), "A MIN");
    EXPECT_TRUE(cluster.keyChip().isLit());

    EXPECT_FALSE(cluster.arpChip().isLit());
    controller->setParam("arpOn", 1);
    f.refresh();
    EXPECT_TRUE(cluster.arpChip().isLit());
    EXPECT_FALSE(f.arpDrawer()); // lighting is not opening

    // Lit colours: KEY brass, ARP and HOLD accent.
    const auto image = test::paintToImage(f, 1.0f);
    // Samples the pixel 4 points in from a chip's left edge at half its height, inside its filled
    // body, and compares it with the palette colour within a tolerance of 6.
    const auto corner = [&](juce::Component& c)
    {
        const auto p = f.getLocalPoint(&c, juce::Point<int>(4, c.getHeight() / 2));
        return image.getPixelAt(p.x, p.y);
    };
    EXPECT_TRUE(test::nearColour(corner(cluster.keyChip()), Palette::brass(), 6));
    EXPECT_TRUE(test::nearColour(corner(cluster.arpChip()), Palette::accent(), 6));
    EXPECT_TRUE(test::nearColour(corner(cluster.holdChip()), Palette::accent(), 6));
}

// The KEY chip shows its whole label at its full size down to the smallest window (330 wide), for
// every scale on the longest root: the row's other items give it the room they can spare.
TEST_F(PartFaceTest, TheKeyChipShowsItsWholeLabelDownToTheSmallestWindow)
{
    // The controller is made before the loop so the sharp root, ARP and HOLD settings stay in
    // place while face() rebuilds the view for each width and scale.
    make();
    controller->setKeyRoot(1); // C♯
    controller->setParam("arpOn", 1);
    controller->setHoldOn(true);
    for (const int width : {330, 350, 370, 400, 440, 520, 1224})
        for (const auto& scale : ScaleType::all())
        {
            controller->setKeyScaleName(std::string(scale.name));
            auto& f = face(width, 600);
            f.refresh();
            auto& c = f.cluster();
            auto& key = c.keyChip();
            const auto what = std::to_string(width) + " wide, " + key.label().toStdString();
            // drawnLabel() reports the text and width actually painted. A width below labelWidth()
            // would mean the label was squeezed to fit.
            const auto drawn = key.drawnLabel();
            EXPECT_EQ(drawn.text, key.label()) << what;
            EXPECT_FLOAT_EQ(drawn.width, key.labelWidth()) << what << ": compressed";
            // In order, apart, inside the row.
            const juce::Component* items[] = {&c.octaveDownButton(), &c.octaveUpButton(), &key, &c.arpChip(),
                                              &c.holdChip()};
            EXPECT_GE(items[0]->getX(), 0) << what;
            for (std::size_t i = 1; i < std::size(items); ++i)
                EXPECT_GE(items[i]->getX(), items[i - 1]->getRight() + 2) << what << ", item " << i;
            EXPECT_LE(c.holdChip().getRight(), c.getWidth()) << what;
            // The octave-up button has to sit past the readout area so the octave text is not
            // covered.
            EXPECT_GE(static_cast<float>(c.octaveUpButton().getX()), c.readoutArea().getRight()) << what;
            for (const auto* chip : {&c.arpChip(), &c.holdChip()})
                EXPECT_EQ(chip->drawnLabel().text, chip->label()) << what;
        }
}

TEST_F(PartFaceTest, OctaveReadoutIsPaintedInAccentSoft)
{
    auto& f = face(1000, 700);
    controller->setOctave(-2);
    f.refresh();
    // The image is painted at scale 2, so the readout's bounds are doubled before pixels are
    // sampled.
    const auto image = test::paintToImage(f, 2.0f);
    const auto area = f.getLocalArea(&f.cluster(), f.cluster().readoutArea().toNearestInt());
    int soft = 0;
    for (int y = area.getY() * 2; y < area.getBottom() * 2; ++y)
        for (int x = area.getX() * 2; x < area.getRight() * 2; ++x)
            if (test::nearColour(image.getPixelAt(x, y), Palette::accentSoft(), 30)) ++soft;
    // More than 10 pixels close to accentSoft (tolerance 30) shows the "-2" readout was painted in
    // that colour.
    EXPECT_GT(soft, 10);
}

} // namespace
} // namespace q51
