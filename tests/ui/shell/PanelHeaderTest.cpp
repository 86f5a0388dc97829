/*
 * Tests for the row across the top of the panel: the wordmark, previous and next buttons, the
 * sound name display and a tape button. The fixture builds a `PanelHeader` on the controller, with
 * two callbacks that count tape and menu requests, and gives it one row's height. Each test finds
 * items through `area(item)` and clicks their centres. Tests then check the layout, what taps do,
 * the edited lamp and which changes repaint. Long presses run on the fixture's `main` clock, which
 * `advance` and `runPending` move by hand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "ui/shell/PanelHeader.h"
#include "ui/support/Palette.h"

namespace q51
{
namespace
{

class PanelHeaderTest : public test::UiControllerFixture
{
protected:
    // This calls `make()` on every use, so each test calls it once and keeps the reference.
    // `centre` relies on `view` having been built here.
    PanelHeader& header(int width = 1200)
    {
        make();
        view = std::make_unique<PanelHeader>(
            PanelContext{*controller, main, *standard}, [this] { ++tapes; }, [this] { ++menus; });
        view->setBounds(0, 0, width, static_cast<int>(PanelHeader::rowHeight));
        return *view;
    }
    juce::Point<float> centre(PanelHeader::Item item) const { return view->area(item).getCentre(); }

    std::unique_ptr<PanelHeader> view;
    int tapes = 0;
    int menus = 0;
};

using Item = PanelHeader::Item;

TEST_F(PanelHeaderTest, ItemsSitInOneRowInOrder)
{
    auto& h = header();
    // Starting at -1 lets the first item sit at x 0 and still pass the strictly-greater check.
    float x = -1;
    for (const auto item : {Item::wordmark, Item::previous, Item::display, Item::next, Item::tape})
    {
        const auto r = h.area(item);
        EXPECT_GT(r.getX(), x);
        EXPECT_NEAR(r.getCentreY(), PanelHeader::rowHeight / 2, 0.01);
        x = r.getRight();
    }
    EXPECT_FLOAT_EQ(h.area(Item::previous).getWidth(), 26);
    EXPECT_FLOAT_EQ(h.area(Item::previous).getHeight(), 30);
    EXPECT_FLOAT_EQ(h.area(Item::tape).getWidth(), 30);
    EXPECT_FLOAT_EQ(h.area(Item::tape).getRight(), 1200);
    // The next button sits 8 units to the right of the display's edge.
    EXPECT_FLOAT_EQ(h.area(Item::next).getX() - h.area(Item::display).getRight(), 8);
}

TEST_F(PanelHeaderTest, WordmarkKeepsItsSizeAndTheDisplayGivesWay)
{
    auto& h = header(1200);
    const float wide = h.area(Item::display).getWidth();
    h.setSize(300, 34);
    EXPECT_FLOAT_EQ(h.area(Item::wordmark).getWidth(), PanelHeader::wordmarkSize().x);
    EXPECT_LT(h.area(Item::display).getWidth(), wide);
    // At width 300 the display takes what is left after the fixed parts. That is the wordmark,
    // four gaps of 8 between the five items, previous and next at 26 each, and tape at 30.
    EXPECT_FLOAT_EQ(h.area(Item::display).getWidth(),
                    300 - PanelHeader::wordmarkSize().x - 4 * 8 - 26 - 26 - 30);
}

TEST_F(PanelHeaderTest, TapsDoWhatTheItemsSay)
{
    auto& h = header();
    test::click(h, centre(Item::wordmark));
    EXPECT_TRUE(controller->showManual());
    // A tap on the wordmark only shows the manual and never toggles it off. The display does the
    // same for the library.
    test::click(h, centre(Item::wordmark)); // already shown: stays shown
    EXPECT_TRUE(controller->showManual());

    test::click(h, centre(Item::display));
    EXPECT_TRUE(controller->showLibrary());
    test::click(h, centre(Item::display));
    EXPECT_TRUE(controller->showLibrary());

    test::click(h, centre(Item::tape));
    EXPECT_EQ(tapes, 1);
    EXPECT_EQ(menus, 0);
}

TEST_F(PanelHeaderTest, PreviousAndNextStepThroughTheSoundsAndClearTheLamp)
{
    auto& h = header();
    const auto first = controller->patch().name;
    controller->setParam("vcfFreq", 0.2);
    // The edit lights the lamp. Stepping to another sound must turn it off again.
    ASSERT_TRUE(controller->isEdited());
    test::click(h, centre(Item::next));
    const auto second = controller->patch().name;
    EXPECT_NE(second, first);
    EXPECT_FALSE(controller->isEdited());
    test::click(h, centre(Item::next));
    EXPECT_NE(controller->patch().name, second);
    test::click(h, centre(Item::previous));
    EXPECT_EQ(controller->patch().name, second);
}

TEST_F(PanelHeaderTest, LampShowsExactlyWhileEdited)
{
    auto& h = header();
    const auto display = h.area(Item::display);
    // The lamp is sampled 8.5 units inside the display's left edge, at its vertical centre. The
    // image is painted at scale 2, so `colourAt` is given the same scale to map the point.
    const juce::Point<float> lamp{display.getX() + 8.5f, display.getCentreY()};
    const auto lit = [&]
    {
        const auto image = test::paintToImage(h, 2.0f);
        return test::nearColour(test::colourAt(image, lamp.x, lamp.y, 2.0f), Palette::red(), 40);
    };
    EXPECT_FALSE(lit());
    controller->setEdited(true);
    EXPECT_TRUE(lit());
    controller->stepSound(1);
    EXPECT_FALSE(lit());
}

TEST_F(PanelHeaderTest, RepaintsForTheNameAndTheLampOnly)
{
    auto& h = header();
    h.setVisible(true); // JUCE drops the repaints of a hidden component
    test::RepaintCounter repaints(h);
    struct Case
    {
        const char* what;
        std::function<void(SynthController&)> change;
        bool repaints;
    };
    // Only a change to the edited flag or to the sound repaints. A setting changed on a sound that
    // is already edited leaves the flag true, so it must not repaint.
    const Case cases[] = {
        {"note on", [](SynthController& s) { s.noteOn(60, 0.8f); }, false},
        {"note off", [](SynthController& s) { s.noteOff(60); }, false},
        {"edited", [](SynthController& s) { s.setEdited(true); }, true},
        {"a setting of an edited sound", [](SynthController& s) { s.setParam("vcfFreq", 0.25); }, false},
        {"another sound", [](SynthController& s) { s.stepSound(1); }, true},
    };
    for (const auto& c : cases)
    {
        repaints.reset();
        c.change(*controller);
        // `refresh()` is where the header notices changes. The count is taken after it, once per
        // case.
        h.refresh();
        EXPECT_EQ(repaints.count() > 0, c.repaints) << c.what;
    }
}

TEST_F(PanelHeaderTest, NameIsPaintedRedInTheDisplay)
{
    auto& h = header(500);
    auto patch = controller->patch();
    // A name far wider than the 500-wide header's display shows that the text is clipped. The
    // column 2 past the display's right edge must stay free of red.
    patch.name = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    controller->setPatch(patch);
    const auto image = test::paintToImage(h, 1.0f);
    const auto display = h.area(Item::display).toNearestInt();
    int red = 0;
    for (int y = display.getY(); y < display.getBottom(); ++y)
        for (int x = display.getX(); x < display.getRight(); ++x)
            if (image.getPixelAt(x, y).getRed() > 150) ++red;
    EXPECT_GT(red, 50);
    // Nothing of the name leaks past the display's text area.
    for (int y = 0; y < image.getHeight(); ++y)
        EXPECT_LT(image.getPixelAt(display.getRight() + 2, y).getRed(), 100);
}

TEST_F(PanelHeaderTest, RightClickOrLongPressOnTheNameAsksForTheMenu)
{
    auto& h = header();
    {
        test::MouseGesture right(h, centre(Item::display), juce::ModifierKeys::rightButtonModifier);
        right.release();
    }
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(controller->showLibrary());

    {
        test::MouseGesture press(h, centre(Item::display));
        // Advancing 600 ms and running pending tasks fires the hold, which asks for the menu while
        // the button is still down. Releasing afterwards must not also count as a tap.
        main.advance(std::chrono::milliseconds(600));
        main.runPending();
        EXPECT_EQ(menus, 2);
        press.release();
    }
    EXPECT_FALSE(controller->showLibrary()); // the long press was not also a tap

    {
        test::MouseGesture shortPress(h, centre(Item::display));
        // After only 200 ms the hold has not fired, so the release counts as a tap and opens the
        // library.
        main.advance(std::chrono::milliseconds(200));
        main.runPending();
        shortPress.release();
    }
    EXPECT_EQ(menus, 2);
    EXPECT_TRUE(controller->showLibrary());
}

TEST_F(PanelHeaderTest, WordmarkCarriesTheManualMark)
{
    auto& h = header();
    EXPECT_FALSE(h.manualMark().found());
    test::click(h, centre(Item::wordmark));
    // The mark is read on `refresh()`. The click also stores the found state in `standard` under
    // `foundKey`.
    h.refresh();
    EXPECT_TRUE(h.manualMark().found());
    EXPECT_TRUE(standard->boolValue(OstrelManualMark::foundKey));
}

TEST_F(PanelHeaderTest, ADragOffAButtonDoesNothing)
{
    auto& h = header();
    const auto name = controller->patch().name;
    // The press starts on next and ends over the display, so neither the step nor the library tap
    // may fire.
    test::mouseDrag(h, centre(Item::next), centre(Item::display));
    EXPECT_EQ(controller->patch().name, name);
    EXPECT_FALSE(controller->showLibrary());
}

} // namespace
} // namespace q51
