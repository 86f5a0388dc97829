#include "ui/overlays/SaveOverlay.h"

#include <gtest/gtest.h>

#include "UiPanelFixture.h"
#include "app/SynthController.h"
#include "ui/support/Palette.h"

namespace q51::test
{
namespace
{

class SaveOverlayTest : public UiPanelTest
{
protected:
    void SetUp() override
    {
        make();
        synth().setShowSave(true);
    }
    static void press(SaveOverlay& overlay, juce::Component& button)
    {
        tap(overlay, button);
        pumpMessages(30);
    }
};

TEST_F(SaveOverlayTest, SavingAnEmptyNameStoresUntitledAndCloses)
{
    SaveOverlay overlay(synth());
    laidOut(overlay, 1224, 676);
    press(overlay, overlay.saveButton());
    EXPECT_FALSE(synth().showSave());
    ASSERT_FALSE(synth().userLibrary().empty());
    EXPECT_EQ(synth().userLibrary().front().name, "UNTITLED");
}

TEST_F(SaveOverlayTest, TypingIsInCapitalsAndBoundToSaveName)
{
    SaveOverlay overlay(synth());
    laidOut(overlay, 1224, 676);
    overlay.nameField().insertTextAtCaret("deep bass");
    EXPECT_EQ(overlay.nameField().getText(), "DEEP BASS");
    EXPECT_TRUE(pumpUntil([&] { return synth().saveName() == "DEEP BASS"; }));
    synth().setSaveName("OTHER");
    overlay.refresh();
    EXPECT_EQ(overlay.nameField().getText(), "OTHER");

    press(overlay, overlay.cancelButton());
    EXPECT_FALSE(synth().showSave());
    EXPECT_EQ(synth().saveName(), "OTHER") << "cancel keeps what was typed";
    EXPECT_TRUE(synth().userLibrary().empty());
}

TEST_F(SaveOverlayTest, EscapeInTheNameFieldCancelsKeepingTheName)
{
    SaveOverlay overlay(synth());
    laidOut(overlay, 1224, 676);
    synth().setSaveName("HALF TYPED");
    overlay.refresh();
    EXPECT_TRUE(overlay.nameField().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    pumpMessages(30);
    EXPECT_FALSE(synth().showSave());
    EXPECT_TRUE(synth().userLibrary().empty());
    EXPECT_EQ(synth().saveName(), "HALF TYPED");
}

TEST_F(SaveOverlayTest, BackdropAndMarginDismissThePanelDoesNot)
{
    SaveOverlay overlay(synth());
    laidOut(overlay, 1224, 676);
    const auto panel = overlay.panel().getBounds();
    EXPECT_EQ(panel.getWidth(), SaveOverlay::panelWidth);
    EXPECT_EQ(panel.getCentre(), juce::Point<int>(612, 338));

    click(overlay, panel.getTopLeft().toFloat() + juce::Point<float>(4, 4)); // inside the padding
    EXPECT_TRUE(synth().showSave());
    click(overlay, panel.getTopLeft().toFloat() - juce::Point<float>(7, 7)); // the 14-pt margin
    EXPECT_FALSE(synth().showSave());
    synth().setShowSave(true);
    click(overlay, {3, 3});
    EXPECT_FALSE(synth().showSave());
    EXPECT_TRUE(synth().userLibrary().empty());
}

TEST_F(SaveOverlayTest, NarrowWindowNarrowsThePanelButtonsStayTrailing)
{
    SaveOverlay overlay(synth());
    laidOut(overlay, 300, 400);
    const auto panel = overlay.panel().getBounds();
    EXPECT_EQ(panel.getWidth(), 300 - 2 * Scrim::margin);
    EXPECT_EQ(overlay.saveButton().getRight(), panel.getWidth() - SaveOverlay::padding);
    EXPECT_LT(overlay.cancelButton().getRight(), overlay.saveButton().getX());
    EXPECT_GE(overlay.cancelButton().getX(), SaveOverlay::padding);
}

TEST_F(SaveOverlayTest, PaintsTheBackdropAndThePanelInTheirColours)
{
    SaveOverlay overlay(synth());
    laidOut(overlay, 600, 400);
    const auto image = paintToImage(overlay);
    savePng(image, "save-overlay");
    EXPECT_TRUE(nearColour(colourAt(image, 5, 5), Scrim::backdrop().withAlpha(1.0f).darker(0.0f), 40));
    const auto panel = overlay.panel().getBounds();
    EXPECT_TRUE(nearColour(colourAt(image, panel.getX() + 4, panel.getBottom() - 4), Palette::sectionFill()));
    const auto field = overlay.nameField().getBounds() + panel.getPosition();
    EXPECT_TRUE(nearColour(colourAt(image, field.getX() - 6, field.getCentreY()), Palette::displayFill()));
}

} // namespace
} // namespace q51::test
