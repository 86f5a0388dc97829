/*
 * Tests PatternBar, the 16-step pattern strip with REST, eight pattern memory slots and tempo and
 * gate sliders. It covers the tempo and gate readout text, writing a rest and advancing the
 * selected step, step cells showing the sequence and selecting on tap, and the slots' tap, long
 * press and flash timing driven by the fixture's simulated timer clock. It also checks the wide
 * and narrow layouts and sliders that set their value from the touched point. Each bar is built
 * and laid out at the height PatternBar::heightFor gives for its form.
 */
#include "ui/pattern/PatternBar.h"

#include <gtest/gtest.h>

#include "UiPanelFixture.h"
#include "app/SynthController.h"
#include "ui/support/Palette.h"

namespace q51::test
{
namespace
{
using namespace std::chrono_literals;

class PatternBarTest : public UiPanelTest
{
protected:
    void SetUp() override { make(); }
    // Creates a bar in wide or narrow form and lays it out at the given width, defaulting to the
    // 1208 that a 1224-point panel leaves after its margins.
    std::unique_ptr<PatternBar> bar(bool wide, int width = 1208)
    {
        auto b = std::make_unique<PatternBar>(context(), wide);
        laidOut(*b, width, PatternBar::heightFor(wide));
        return b;
    }
    juce::Point<float> centreOf(PatternBar& b, juce::Component& c)
    {
        return b.getLocalPoint(&c, c.getLocalBounds().getCentre()).toFloat();
    }
};

TEST_F(PatternBarTest, ReadoutsOfTempoAndGate)
{
    // The expected values fit 40 + 200·v BPM: 0.4 gives 40 + 80 = 120.
    EXPECT_EQ(PatternBar::tempoText(0.0), "40");
    EXPECT_EQ(PatternBar::tempoText(1.0), "240");
    EXPECT_EQ(PatternBar::tempoText(0.4), "120");
    EXPECT_EQ(PatternBar::gateText(0.5), "50");
    // Gate is shown as a percentage, and 12.5 rounds up to 13.
    EXPECT_EQ(PatternBar::gateText(0.125), "13");
}

TEST_F(PatternBarTest, RestWritesARestAndMovesOnWrappingAfterStep16)
{
    auto b = bar(true);
    Patch p = synth().patch();
    p.pattern = std::vector<std::int64_t>(16, 60);
    synth().setPatch(p);
    // Selects the last step so the rest shows the wrap back to step 0.
    synth().setSeqSelectedStep(15);
    tap(*b, b->restButton());
    // The new selection arrives only after the message loop is pumped, so the test waits for it
    // before reading the pattern.
    ASSERT_TRUE(pumpUntil([&] { return synth().seqSelectedStep() == 0; }));
    EXPECT_EQ((*synth().patch().pattern)[15], -1);
    // Only the selected step becomes a rest (-1); the one before it keeps its note.
    EXPECT_EQ((*synth().patch().pattern)[14], 60);
}

TEST_F(PatternBarTest, CellsShowTheSequenceAndATapSelects)
{
    auto b = bar(true);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(b->cell(i).look().note, std::nullopt) << "a patch without a sequence shows rests";
        // Step 0 starts out selected.
        EXPECT_EQ(b->cell(i).look().selected, i == 0);
    }
    b->cell(5).triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return synth().seqSelectedStep() == 5; }));
    b->refresh();
    EXPECT_TRUE(b->cell(5).look().selected);

    const auto image = paintToImage(*b);
    const auto rest = b->cell(1).getBounds().getCentre();
    // A point 12 above a rest cell's centre shows the section fill, meaning nothing is drawn there
    // for an empty step.
    EXPECT_TRUE(nearColour(colourAt(image, rest.x, rest.y - 12), Palette::sectionFill()));
}

TEST_F(PatternBarTest, TapRecallsALongPressStoresAndFlashes)
{
    auto b = bar(true);
    auto& slot0 = b->slot(0);
    // A tap on an empty memory changes nothing.
    const auto before = synth().patch();
    {
        MouseGesture tap(*b, centreOf(*b, slot0));
        tap.release();
    }
    EXPECT_EQ(synth().patch(), before);
    // The timer count before any long press, which each flash must return to once it ends.
    const auto timers = main.timerCount();

    {
        MouseGesture hold(*b, centreOf(*b, slot0));
        // At 440 ms nothing is stored yet; 20 ms later the press completes and fills slot 0.
        main.advance(440ms);
        EXPECT_FALSE(synth().patternSlots()[0].has_value());
        main.advance(20ms);
        EXPECT_TRUE(synth().patternSlots()[0].has_value());
        EXPECT_EQ(b->flashSlot(), 0);
        EXPECT_TRUE(slot0.flashing());
        hold.release();
        EXPECT_FALSE(synth().patternSlots()[1].has_value()) << "the release is no tap";
        // 400 ms after the store the flash is over and the slot shows as filled.
        main.advance(400ms);
        EXPECT_EQ(b->flashSlot(), std::nullopt);
        EXPECT_TRUE(slot0.filled());
        EXPECT_EQ(main.timerCount(), timers) << "the flash's timer ends with it";
    }
    {
        // Two presses 0.2 s apart (two fingers): the first stays lit until the second completes,
        // whose flash then lasts 0.35 s from its own completion.
        MouseGesture first(*b, centreOf(*b, b->slot(1)));
        main.advance(200ms);
        MouseGesture second(*b, centreOf(*b, b->slot(3)));
        main.advance(250ms); // t = 0.45: the first stores
        EXPECT_EQ(b->flashSlot(), 1);
        first.release();
        main.advance(200ms); // t = 0.65: the second stores
        EXPECT_EQ(b->flashSlot(), 3);
        EXPECT_FALSE(b->slot(1).flashing());
        main.advance(150ms); // t = 0.80: the first timer finds slot 3 lit and leaves it
        EXPECT_EQ(b->flashSlot(), 3);
        second.release();
        main.advance(210ms); // t = 1.01
        EXPECT_EQ(b->flashSlot(), std::nullopt);
        EXPECT_TRUE(b->slot(3).filled());
        EXPECT_FALSE(b->slot(3).flashing());
        EXPECT_EQ(main.timerCount(), timers);
    }

    // A press that moves away stores nothing.
    MouseGesture drag(*b, centreOf(*b, b->slot(5)));
    // A move of 12 points down from the slot's centre cancels the long press, so waiting 500 ms
    // stores nothing.
    drag.moveTo(centreOf(*b, b->slot(5)) + juce::Point<float>(0, 12));
    main.advance(500ms);
    drag.release();
    EXPECT_FALSE(synth().patternSlots()[5].has_value());
}

TEST_F(PatternBarTest, LayoutsWideAndNarrow)
{
    auto wide = bar(true);
    EXPECT_EQ(wide->cell(15).getY(), wide->cell(0).getY()) << "one row";
    EXPECT_EQ(wide->cell(0).getHeight(), PatternBar::wideHeight);
    // In wide form the cells are centred vertically in the bar.
    EXPECT_EQ(wide->cell(0).getBounds().getCentreY(), wide->getHeight() / 2);
    EXPECT_GE(wide->slot(0).getY(), 0) << "every slot inside the bar";
    EXPECT_LE(wide->slot(7).getBottom(), wide->getHeight());
    // Wide slots form two columns of four, with slot 4 at the top of the right column beside slot
    // 0.
    EXPECT_EQ(wide->slot(3).getX(), wide->slot(0).getX()) << "slots 1-4 in the left column";
    EXPECT_GT(wide->slot(4).getX(), wide->slot(0).getX());
    EXPECT_EQ(wide->slot(4).getY(), wide->slot(0).getY());
    // Writes the layout as a PNG to look at; there is no assertion on the image itself.
    savePng(paintToImage(*wide, 2.0f), "pattern-bar-wide");

    auto narrow = bar(false, 600);
    EXPECT_EQ(narrow->cell(7).getY(), narrow->cell(0).getY());
    // In narrow form the steps wrap eight to a row, and step 9 lines up under step 1.
    EXPECT_GT(narrow->cell(8).getY(), narrow->cell(0).getY()) << "steps 9-16 on the second row";
    EXPECT_EQ(narrow->cell(8).getX(), narrow->cell(0).getX());
    EXPECT_GE(narrow->cell(0).getHeight(), PatternStepCell::minHeight);
    EXPECT_EQ(narrow->restButton().getX(), 0) << "controls at the leading edge";
    // In narrow form all eight slots sit in one row.
    EXPECT_EQ(narrow->slot(7).getY(), narrow->slot(0).getY());
    savePng(paintToImage(*narrow, 2.0f), "pattern-bar-narrow");
}

TEST_F(PatternBarTest, SlidersSetTempoAndGateFromTheTouchedPoint)
{
    auto b = bar(true);
    auto& tempo = b->tempoSlider();
    // A point 5 above the bottom of the tempo slider, on its track.
    const auto track = b->getLocalPoint(&tempo, juce::Point<int>(0, tempo.getHeight() - 5)).toFloat();
    // A drag that ends well past the track's end sets the maximum tempo of 1.0.
    mouseDrag(*b, track + juce::Point<float>(46, 0), track + juce::Point<float>(200, 0));
    EXPECT_DOUBLE_EQ(synth().patch().value("seqTempo"), 1.0);
    // A single click sets the value from where it lands, here about a quarter of the range.
    click(*b, track + juce::Point<float>(23, 0));
    EXPECT_NEAR(synth().patch().value("seqTempo"), 0.25, 0.01);
}

} // namespace
} // namespace q51::test
