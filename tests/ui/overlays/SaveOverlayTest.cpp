/*
 * Checks the save dialog against a SynthController. It covers saving into the user library, the
 * capitalised name field and its two-way binding to saveName, and dismissal by cancel, escape,
 * margin or backdrop, none of which saves. It also covers layout at wide and narrow sizes and the
 * painted colours. The field hands its text to the controller through posted messages. Several
 * tests therefore check that a refresh arriving before that hand-off never restores an older name.
 */
#include "ui/overlays/SaveOverlay.h"

#include <gtest/gtest.h>

#include <random>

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
    // press pumps the message loop after the tap so the dialog's posted handlers have run before
    // anything is checked.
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
    // With nothing typed, the save is stored under the name UNTITLED.
    press(overlay, overlay.saveButton());
    EXPECT_FALSE(synth().showSave());
    ASSERT_FALSE(synth().userLibrary().empty());
    EXPECT_EQ(synth().userLibrary().front().name, "UNTITLED");
}

TEST_F(SaveOverlayTest, TypingIsInCapitalsAndBoundToSaveName)
{
    SaveOverlay overlay(synth());
    laidOut(overlay, 1224, 676);
    // Lower-case input is shown in capitals at once, and it reaches saveName only after messages
    // run.
    overlay.nameField().insertTextAtCaret("deep bass");
    EXPECT_EQ(overlay.nameField().getText(), "DEEP BASS");
    EXPECT_TRUE(pumpUntil([&] { return synth().saveName() == "DEEP BASS"; }));
    // A name written to the controller from elsewhere appears in the field on refresh.
    synth().setSaveName("OTHER");
    overlay.refresh();
    EXPECT_EQ(overlay.nameField().getText(), "OTHER");

    press(overlay, overlay.cancelButton());
    EXPECT_FALSE(synth().showSave());
    EXPECT_EQ(synth().saveName(), "OTHER") << "cancel keeps what was typed";
    EXPECT_TRUE(synth().userLibrary().empty());
}

// The field tells its text a message after it takes a key, and the panel follows a change only
// after handing on the keys waiting: a refresh between the two must not put the older name back.
TEST_F(SaveOverlayTest, ALetterTypedBeforeTheFieldToldItsTextIsKept)
{
    SaveOverlay overlay(synth());
    laidOut(overlay, 1224, 676);
    overlay.nameField().insertTextAtCaret("a");
    ASSERT_TRUE(pumpUntil([&] { return synth().saveName() == "A"; }));
    // The field now holds "AB" while the controller still has "A". The refresh that follows must
    // keep the field's newer text.
    overlay.nameField().insertTextAtCaret("b"); // not told yet
    overlay.refresh();
    EXPECT_EQ(overlay.nameField().getText(), "AB");
    EXPECT_TRUE(pumpUntil([&] { return synth().saveName() == "AB"; }));
}

// Letters typed, the field's messages run and the panel's refreshes, in a seeded random order:
// every letter typed ends up in the name, in order. A name written elsewhere replaces the field's.
TEST_F(SaveOverlayTest, RandomWalkOfLettersMessagesAndRefreshesLosesNoLetter)
{
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
    {
        // Each seed starts with an empty save name, so want, the expected text, starts empty too.
        synth().setSaveName({});
        SaveOverlay overlay(synth());
        laidOut(overlay, 1224, 676);
        std::mt19937 random(seed);
        // walk records each step for failure messages: a letter for typing, '.' for one pumped
        // message, 'r' for a refresh and '!' for the outside write.
        std::string want, walk;
        for (int step = 0; step < 80; ++step)
        {
            // Half of the steps type a letter, a quarter run one message and a quarter refresh.
            switch (random() % 4)
            {
            case 0:
            case 1:
            {
                const char letter = static_cast<char>('A' + random() % 26);
                walk += letter;
                want += letter;
                overlay.nameField().insertTextAtCaret(juce::String::charToString(letter));
                break;
            }
            case 2:
                walk += '.';
                pumpMessages(1);
                break;
            default:
                walk += 'r';
                overlay.refresh();
                break;
            }
            // Midway, the test waits until everything typed has been handed on. It then writes a
            // name from outside, which the field must take, and moves the caret to the end so
            // later letters append to it.
            if (step == 40)
            {
                // Written elsewhere (another view's write), once everything typed was told.
                ASSERT_TRUE(pumpUntil([&] { return synth().saveName() == want; })) << seed << ": " << walk;
                walk += '!';
                want = "ELSEWHERE";
                synth().setSaveName(want);
                overlay.refresh();
                overlay.nameField().moveCaretToEnd();
            }
            // The field is checked after every step, not only at the end.
            ASSERT_EQ(overlay.nameField().getText().toStdString(), want) << "seed " << seed << ": " << walk;
        }
        // Once all messages run, the controller's name matches every letter typed, in order.
        EXPECT_TRUE(pumpUntil([&] { return synth().saveName() == want; })) << seed << ": " << walk;
    }
}

TEST_F(SaveOverlayTest, EscapeInTheNameFieldCancelsKeepingTheName)
{
    SaveOverlay overlay(synth());
    laidOut(overlay, 1224, 676);
    synth().setSaveName("HALF TYPED");
    overlay.refresh();
    // The field reports the key as handled, and the cancel itself takes effect after the messages
    // are pumped.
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
    // In a 1224 × 676 window the panel is centred at (612, 338).
    EXPECT_EQ(panel.getCentre(), juce::Point<int>(612, 338));

    // A click in the panel's own padding leaves the dialog open.
    click(overlay, panel.getTopLeft().toFloat() + juce::Point<float>(4, 4)); // inside the padding
    EXPECT_TRUE(synth().showSave());
    click(overlay, panel.getTopLeft().toFloat() - juce::Point<float>(7, 7)); // the 14-pt margin
    EXPECT_FALSE(synth().showSave());
    synth().setShowSave(true);
    // A click far out on the backdrop closes the dialog as well, and no dismissal saves anything.
    click(overlay, {3, 3});
    EXPECT_FALSE(synth().showSave());
    EXPECT_TRUE(synth().userLibrary().empty());
}

TEST_F(SaveOverlayTest, NarrowWindowNarrowsThePanelButtonsStayTrailing)
{
    SaveOverlay overlay(synth());
    laidOut(overlay, 300, 400);
    const auto panel = overlay.panel().getBounds();
    // In a 300-point window the panel shrinks to the window less the scrim margin on each side.
    EXPECT_EQ(panel.getWidth(), 300 - 2 * Scrim::margin);
    // The save button stays flush with the right padding, and the cancel button stays between the
    // left padding and the save button.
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
    // The backdrop is compared at full alpha with a wide tolerance of 40.
    EXPECT_TRUE(nearColour(colourAt(image, 5, 5), Scrim::backdrop().withAlpha(1.0f).darker(0.0f), 40));
    const auto panel = overlay.panel().getBounds();
    EXPECT_TRUE(nearColour(colourAt(image, panel.getX() + 4, panel.getBottom() - 4), Palette::sectionFill()));
    const auto field = overlay.nameField().getBounds() + panel.getPosition();
    // Six points left of the name field lies display fill, so the field sits inside a
    // display-coloured surround.
    EXPECT_TRUE(nearColour(colourAt(image, field.getX() - 6, field.getCentreY()), Palette::displayFill()));
}

} // namespace
} // namespace q51::test
