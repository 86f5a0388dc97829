// JUCE's own windows around the panel (alerts, the file chooser, a menu shown without a target, a
// window's title bar) drawn in the panel's look while a panel lives, as the player sees them.
#include <gtest/gtest.h>

#include "DesktopWindow.h"
#include "UiPanelFixture.h"
#include "ui/partface/PartFace.h"
#include "ui/shell/ContentView.h"
#include "ui/support/FixedColours.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelLookAndFeel.h"

namespace q51::test
{
namespace
{

// JUCE's own colour for a role, as its default look has it.
juce::Colour juceOwn(int colourId)
{
    juce::LookAndFeel_V4 juceLook;
    return juceLook.findColour(colourId);
}

// How many pixels of the image are within `tolerance` of the colour.
int pixelsNear(const juce::Image& image, juce::Colour colour, int tolerance = 3)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (nearColour(image.getPixelAt(x, y), colour, tolerance)) ++n;
    return n;
}

// JUCE puts these windows on a screen of their own: they need a display (the release tests run on a
// virtual one) and are skipped without one.
class PanelLookTest : public UiPanelTest
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "needs a display";
        DesktopWindow::ignoreXErrors();
    }
    void TearDown() override
    {
        // Nothing modal outlives a test.
        while (auto* modal = juce::Component::getCurrentlyModalComponent())
            modal->exitModalState(0);
        pumpMessages(20);
        UiPanelTest::TearDown();
    }

    // The window JUCE has just put up, modal, as the player would see it.
    template <class Window> Window* shownWindow()
    {
        pumpMessages(20);
        return dynamic_cast<Window*>(juce::Component::getCurrentlyModalComponent());
    }
};

TEST_F(PanelLookTest, AnAlertFromThePanelIsDrawnInItsLook)
{
    make();
    ContentView content(context());
    content.setPartFace(true);
    laidOut(content, 600, 700);
    juce::AlertWindow::showAsync(juce::MessageBoxOptions()
                                     .withIconType(juce::MessageBoxIconType::WarningIcon)
                                     .withTitle("PNG not saved")
                                     .withMessage("The patch sheet could not be written to /nowhere/x.png")
                                     .withButton("OK")
                                     .withAssociatedComponent(content.partFaceView()),
                                 nullptr);
    auto* alert = shownWindow<juce::AlertWindow>();
    ASSERT_NE(alert, nullptr);
    const auto image = paintToImage(*alert);
    savePng(image, "panel-look-alert");

    // The card's fill inside its edge, not JUCE's; none of JUCE's alert fill anywhere.
    EXPECT_TRUE(nearColour(image.getPixelAt(image.getWidth() / 2, 4), Palette::sectionFill()))
        << image.getPixelAt(image.getWidth() / 2, 4).toDisplayString(false);
    EXPECT_EQ(pixelsNear(image, juceOwn(juce::AlertWindow::backgroundColourId)), 0);
    // The warning's mark is the panel's accent, not JUCE's orange triangle.
    EXPECT_GT(pixelsNear(image, Palette::accent(), 8), 20);
    // The OK button is the panel's dark button.
    juce::Button* ok = nullptr;
    for (auto* child : alert->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child)) ok = button;
    ASSERT_NE(ok, nullptr);
    const auto b = ok->getBounds();
    EXPECT_TRUE(nearColour(image.getPixelAt(b.getX() + 4, b.getCentreY()), Palette::carbon(), 4))
        << image.getPixelAt(b.getX() + 4, b.getCentreY()).toDisplayString(false);

    // The alert is a window of its own: its card covers the window's corners, which would
    // otherwise show black on screen.
    ASSERT_TRUE(alert->isOnDesktop());
    const int w = image.getWidth(), h = image.getHeight();
    for (const auto corner :
         {juce::Point<int>(0, 0), {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {1, 1}, {w - 2, h - 2}})
    {
        const auto pixel = image.getPixelAt(corner.x, corner.y);
        EXPECT_TRUE(nearColour(pixel, FixedColours::overlayFrameEdge(), 4) ||
                    nearColour(pixel, Palette::sectionFill(), 3))
            << "corner " << corner.toString() << " is " << pixel.toDisplayString(true);
    }
}

TEST_F(PanelLookTest, WindowsNoPanelViewOwnsWearTheLookWhileAPanelLives)
{
    make();
    {
        ContentView content(context());
        laidOut(content, 600, 700);

        // An alert with no view to take a look from.
        juce::AlertWindow::showAsync(
            juce::MessageBoxOptions().withTitle("ALONE").withMessage("No panel view").withButton("OK"),
            nullptr);
        auto* alert = shownWindow<juce::AlertWindow>();
        ASSERT_NE(alert, nullptr);
        EXPECT_GT(pixelsNear(paintToImage(*alert), Palette::sectionFill()), alert->getWidth() * 20);
        alert->exitModalState(0);

        // JUCE's file chooser (no desktop chooser here: JUCE's own dialog).
        juce::FileChooser chooser("Import a pattern (Standard MIDI File)", juce::File(), "*.mid");
        chooser.launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                            [](const juce::FileChooser&) {});
        auto* dialog = shownWindow<juce::FileChooserDialogBox>();
        ASSERT_NE(dialog, nullptr);
        const auto box = paintToImage(*dialog);
        savePng(box, "panel-look-file-chooser");
        EXPECT_EQ(pixelsNear(box, juceOwn(juce::ResizableWindow::backgroundColourId)), 0);
        EXPECT_GT(pixelsNear(box, Palette::sectionFill()), dialog->getWidth() * 20);
        dialog->exitModalState(0);

        // A menu shown with no target, as the standalone's Options button shows its own.
        juce::PopupMenu menu;
        menu.addItem(1, "Audio/MIDI Settings...");
        menu.addItem(2, "Save current state...");
        menu.showMenuAsync(juce::PopupMenu::Options());
        pumpMessages(20);
        auto* shown = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE(shown, nullptr);
        const auto menuImage = paintToImage(*shown);
        savePng(menuImage, "panel-look-options-menu");
        EXPECT_GT(pixelsNear(menuImage, Palette::sectionFill()), shown->getWidth() * 10);
        EXPECT_EQ(pixelsNear(menuImage, juceOwn(juce::PopupMenu::backgroundColourId)), 0);
        juce::PopupMenu::dismissAllActiveMenus();

        // A window made as the standalone makes its own, with the default look's colour: title
        // bar and body in the panel's.
        juce::DocumentWindow window(
            "Q-51",
            juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
            juce::DocumentWindow::allButtons, false);
        window.setSize(400, 120);
        const auto drawn = paintToImage(window);
        savePng(drawn, "panel-look-window");
        const auto bar = drawn.getClippedImage({0, 0, 400, window.getTitleBarHeight()});
        EXPECT_GT(pixelsNear(bar, Palette::background()), 400 * 10);
        EXPECT_EQ(pixelsNear(drawn, juceOwn(juce::ResizableWindow::backgroundColourId)), 0);

        // The title bar's buttons: on the bar's ground with its rule under them, a glyph in the
        // bar's text colour, none of JUCE's own colours (close #9A131D, minimise #AA8811, maximise
        // #0A830A).
        for (const auto* name : {"close", "minimise", "maximise"})
        {
            juce::Button* button = nullptr;
            for (auto* child : window.getChildren())
                if (child->getName() == name) button = dynamic_cast<juce::Button*>(child);
            ASSERT_NE(button, nullptr) << name;
            const auto b = button->getBounds();
            const auto area = drawn.getClippedImage(b);
            for (const auto own :
                 {juce::Colour(0xff9a131d), juce::Colour(0xffaa8811), juce::Colour(0xff0a830a)})
                EXPECT_EQ(pixelsNear(area, own, 24), 0) << name;
            EXPECT_GT(pixelsNear(area, Palette::background()), b.getWidth() * b.getHeight() / 2) << name;
            // The glyph: grey strokes over the ground (dimmed, as the title is, while the window is
            // not the active one), no colour of their own.
            int glyph = 0;
            for (int y = 0; y < b.getHeight() - 1; ++y)
                for (int x = 0; x < b.getWidth(); ++x)
                {
                    const auto p = area.getPixelAt(x, y);
                    if (p.getBrightness() > Palette::background().getBrightness() + 0.12f)
                    {
                        ++glyph;
                        EXPECT_LT(p.getSaturation(), 0.25f) << name << " at " << x << ", " << y;
                    }
                }
            EXPECT_GT(glyph, 6) << name << ": the glyph";
            for (int x = 0; x < b.getWidth(); ++x)
                EXPECT_TRUE(nearColour(area.getPixelAt(x, b.getHeight() - 1), Palette::sectionEdge(), 3))
                    << name << ": the bar's rule at " << x << " is "
                    << area.getPixelAt(x, b.getHeight() - 1).toDisplayString(false);
        }
        // Hovered, close lights in the accent.
        juce::Button* close = nullptr;
        for (auto* child : window.getChildren())
            if (child->getName() == "close") close = dynamic_cast<juce::Button*>(child);
        ASSERT_NE(close, nullptr);
        juce::Image hovered(juce::Image::ARGB, close->getWidth(), close->getHeight(), true);
        {
            juce::Graphics g(hovered);
            close->getLookAndFeel();
            close->setState(juce::Button::buttonOver);
            close->paintEntireComponent(g, true);
            close->setState(juce::Button::buttonNormal);
        }
        EXPECT_GT(pixelsNear(hovered, Palette::accent(), 4), 40);
    }
    // With the last panel gone, JUCE's own look is back.
    EXPECT_EQ(dynamic_cast<PanelLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

} // namespace
} // namespace q51::test
