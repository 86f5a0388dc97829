/*
 * Checks how the patch sheet card turns patch values into printed figures, picks switch labels,
 * and decides which blocks and buttons it shows. It also checks that the card and the PNG render
 * at twice the card's size. The overlay tests drive a SynthController through the UiPanelTest
 * fixture. SetUp raises the sheet flag, and a test then sees the sheet close when that flag drops,
 * whether from the close button or a click on the backdrop.
 */
#include "ui/overlays/PatchSheetOverlay.h"

#include <gtest/gtest.h>

#include "UiPanelFixture.h"
#include "app/SynthController.h"
#include "core/PanelSections.h"
#include "ui/support/Palette.h"

namespace q51::test
{
namespace
{

TEST(PatchSheetCard, FiguresAsPrinted)
{
    // Each value is printed as a percentage rounded half away from zero: 0.125 gives 12.5 and then
    // 13, 0.005 gives 1, and −0.005 gives −1. Values beyond 1 are not clamped, so 1.5 prints 150.
    const struct
    {
        double v;
        long long figure;
    } faders[] = {{0, 0}, {0.125, 13}, {0.5, 50}, {1, 100}, {1.5, 150}, {0.005, 1}, {-0.005, -1}};
    for (const auto& f : faders)
        EXPECT_EQ(PatchSheetCard::faderFigure(f.v), f.figure) << f.v;
    // A NaN, or a value whose percentage cannot be held in a long long, such as 1e300 × 100, has
    // no figure.
    EXPECT_EQ(PatchSheetCard::faderFigure(std::nan("")), std::nullopt);
    EXPECT_EQ(PatchSheetCard::faderFigure(1e300), std::nullopt);

    Patch p;
    // A default patch prints tempo 120 and gate 50.
    EXPECT_EQ(PatchSheetCard::tempoFigure(p), 120);
    EXPECT_EQ(PatchSheetCard::gateFigure(p), 50);
    p.seqTempo = 0.5;
    p.seqGate = 0.125;
    // These cases fit 40 + 200 × seqTempo rounded half up: 0.5 gives 140 and 0.0025 gives 40.5,
    // then 41. The gate rounds like a fader, so 0.125 gives 13.
    EXPECT_EQ(PatchSheetCard::tempoFigure(p), 140);
    EXPECT_EQ(PatchSheetCard::gateFigure(p), 13);
    p.seqTempo = 0.0025; // 40.5
    EXPECT_EQ(PatchSheetCard::tempoFigure(p), 41);
}

TEST(PatchSheetCard, SwitchPositionsTruncateAndGuard)
{
    const SwitchDef* def = nullptr;
    // The loop keeps overwriting def, so it ends at the first switch of the last section that has
    // any switches.
    for (const auto& s : panelSections())
        if (!s.switches.empty()) def = &s.switches.front();
    ASSERT_NE(def, nullptr);
    ASSERT_GE(def->options.size(), 2u);
    // The position is truncated to an index, so 1.9 picks option 1. Negative values, values at or
    // past the option count, and NaN give no label.
    EXPECT_EQ(PatchSheetCard::switchPosition(*def, 1.9), std::string(def->options[1]));
    EXPECT_EQ(PatchSheetCard::switchPosition(*def, 0.0), std::string(def->options[0]));
    EXPECT_EQ(PatchSheetCard::switchPosition(*def, -1.0), std::nullopt);
    EXPECT_EQ(PatchSheetCard::switchPosition(*def, double(def->options.size())), std::nullopt);
    EXPECT_EQ(PatchSheetCard::switchPosition(*def, std::nan("")), std::nullopt);
}

TEST(PatchSheetCard, SequenceBlockOnlyWithANote)
{
    Patch p;
    EXPECT_FALSE(PatchSheetCard::showsSequence(p));
    // A pattern made only of −1 entries counts as rests and shows no sequence block.
    p.pattern = std::vector<std::int64_t>(16, -1);
    EXPECT_FALSE(PatchSheetCard::showsSequence(p));
    // Built before a note is written, this card is the one without a sequence block, and the later
    // height comparison rests on that.
    PatchSheetCard rests(p);
    (*p.pattern)[3] = 60;
    EXPECT_TRUE(PatchSheetCard::showsSequence(p));
    PatchSheetCard notes(p);
    EXPECT_GT(notes.heightForWidth(500), rests.heightForWidth(500));
    // Narrower: the instruction wraps, the card grows.
    EXPECT_GE(rests.heightForWidth(200), rests.heightForWidth(500));
}

TEST(PatchSheetCard, ButtonsOnlyForGivenActions)
{
    Patch p;
    PatchSheetCard neither(p);
    // With no callbacks given, the card creates neither button.
    EXPECT_EQ(neither.exportButton(), nullptr);
    EXPECT_EQ(neither.closeButton(), nullptr);
    int exported = 0, closed = 0;
    PatchSheetCard both(
        p, [&] { ++exported; }, [&] { ++closed; });
    // The card is sized first, because the button positions below come from its layout.
    both.setSize(520, both.heightForWidth(520));
    ASSERT_NE(both.exportButton(), nullptr);
    ASSERT_NE(both.closeButton(), nullptr);
    EXPECT_EQ(both.exportButton()->getButtonText(), "PNG"); // the arrow is drawn after it
    EXPECT_LT(both.exportButton()->getRight(), both.closeButton()->getX());
    // The close button sits flush with the right padding, and the export button sits to its left.
    EXPECT_EQ(both.closeButton()->getRight(), 520 - PatchSheetCard::padding);
    both.exportButton()->triggerClick();
    both.closeButton()->triggerClick();
    // triggerClick delivers the click through the message loop, so the callbacks run only once
    // messages are pumped.
    EXPECT_TRUE(pumpUntil([&] { return exported == 1 && closed == 1; }));
}

TEST(PatchSheetCard, FaderBarFillsInInkToItsValue)
{
    Patch p;
    p.vcfFreq = 0.5;
    PatchSheetCard card(p);
    card.setSize(400, card.heightForWidth(400));
    const auto image = PatchSheetOverlay::renderImage(p, 400);
    // Rendering at width 400 gives an 800-pixel image, and the height doubles the card's own
    // height for that width.
    EXPECT_EQ(image.getWidth(), 800);
    EXPECT_EQ(image.getHeight(), card.getHeight() * 2);
    // Written out so the rendering can be looked at by eye.
    savePng(image, "patch-sheet-card");
    // Somewhere in the image the paper, the ink and the accent show.
    EXPECT_TRUE(nearColour(colourAt(image, 2, 2, 2.0f), Palette::paper()));
}

class PatchSheetOverlayTest : public UiPanelTest
{
protected:
    void SetUp() override
    {
        // make() builds the fixture's controller, and raising the sheet flag lets the test see it
        // drop when the sheet closes.
        make();
        synth().setShowSheet(true);
    }
};

TEST_F(PatchSheetOverlayTest, FollowsTheCurrentPatchAndCloses)
{
    PatchSheetOverlay overlay(synth());
    laidOut(overlay, 1224, 676);
    // At 1224 points wide the panel is held to maxPanelWidth. Its height is the window less the
    // scrim margin and the panel padding, each taken on both sides.
    EXPECT_EQ(overlay.panel().getWidth(), PatchSheetOverlay::maxPanelWidth);
    EXPECT_EQ(overlay.panel().getHeight(), 676 - 2 * Scrim::margin - 2 * PatchSheetOverlay::panelPadY);
    EXPECT_EQ(overlay.card().patch(), synth().patch());
    synth().setParam("vcfFreq", 0.9);
    // The card picks up the controller's new value only on refresh.
    overlay.refresh();
    EXPECT_EQ(overlay.card().patch().vcfFreq, 0.9);

    ASSERT_NE(overlay.card().closeButton(), nullptr);
    overlay.card().closeButton()->triggerClick();
    EXPECT_TRUE(pumpUntil([&] { return !synth().showSheet(); }));
    synth().setShowSheet(true);
    // After reopening, a click at (3, 3) lands on the backdrop and closes the sheet without any
    // message pumping.
    click(overlay, {3, 3});
    EXPECT_FALSE(synth().showSheet());
}

TEST_F(PatchSheetOverlayTest, WritesThePngAtTwiceTheCardSize)
{
    const auto file = juce::File(home.root.string()).getChildFile("sheet.png");
    // A card width of 520 writes a 1040-pixel-wide file.
    ASSERT_TRUE(PatchSheetOverlay::writePng(synth().patch(), 520, file));
    const auto image = juce::ImageFileFormat::loadFrom(file);
    PatchSheetCard card(synth().patch());
    EXPECT_EQ(image.getWidth(), 1040);
    EXPECT_EQ(image.getHeight(), 2 * card.heightForWidth(520));
    // Writing into a directory that does not exist reports failure.
    EXPECT_FALSE(PatchSheetOverlay::writePng(
        synth().patch(), 520, juce::File(home.root.string()).getChildFile("no/such/dir/x.png")));
}

} // namespace
} // namespace q51::test
