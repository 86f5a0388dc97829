/*
 * Drives each front-panel widget through a root component as a user would, with clicks, drags and
 * painted images, and checks what it reports and draws. Bench owns a 400 by 400 root and one
 * widget placed by its face size. The getter and setter lambdas handed to each widget read and
 * write the bench's selected value and log each reported choice in picks, so a test can assign
 * selected to stand for a model change. The last test paints a widget after its inputs change and
 * compares it pixel for pixel with a freshly built one, at three scales.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "FrontPanelTestSupport.h"
#include "ui/frontpanel/JunoDial.h"
#include "ui/frontpanel/JunoKey.h"
#include "ui/frontpanel/JunoLabel.h"
#include "ui/frontpanel/JunoStepFader.h"
#include "ui/frontpanel/JunoToggle.h"
#include "ui/frontpanel/ScaleSelector.h"
#include "ui/kit/MiniKnob.h"
#include "ui/support/Palette.h"

using namespace q51;
using namespace q51::test;

namespace
{
// A widget on a plain parent, its face at (10, 10), with the value it shows kept here: the
// callback stores the choice, as the panel's controller would.
template <class W> struct Bench
{
    // Parent that gestures and paints go through; rectangles in widget space are mapped into it
    // with getLocalArea before use.
    juce::Component root;
    std::unique_ptr<W> widget;
    // Every value the widget reported through its setter, in order; an empty list means no gesture
    // chose anything new.
    std::vector<int> picks;
    // Read by the widget's getter on each query, so assigning it between checks acts as a model
    // change.
    int selected = 0;

    // Takes ownership of the widget and sets its face to exactly its own faceSize, so the widget's
    // rectangles and the root's line up after a fixed offset.
    void mount(std::unique_ptr<W> w)
    {
        widget = std::move(w);
        root.setSize(400, 400);
        root.setVisible(true); // the mouse finds only visible components
        root.addAndMakeVisible(*widget);
        const auto size = widget->faceSize();
        widget->place({10.0f, 10.0f, size.x, size.y});
    }
    juce::Rectangle<float> face() { return faceIn(root, *widget); }
};

// The lambdas hold bench by reference; the bench owns the widget, so the bench outlives both
// lambdas.
std::unique_ptr<JunoToggle> fourWayToggle(Bench<JunoToggle>& bench, std::vector<int> values = {})
{
    return std::make_unique<JunoToggle>(
        JunoToggle::Options{"TEST", {"A", "B", "C", "D"}, std::move(values), 28.0f, false, 16.0f},
        [&bench] { return bench.selected; },
        [&bench](int v)
        {
            bench.picks.push_back(v);
            bench.selected = v;
        });
}
} // namespace

TEST(JunoToggleWidget, LeverDragPicksTheRowUnderTheFinger)
{
    Bench<JunoToggle> bench;
    bench.mount(fourWayToggle(bench));
    // Mapped from widget to root space because the gesture is built on the root and takes root
    // coordinates.
    const auto lever = bench.root.getLocalArea(bench.widget.get(), bench.widget->leverColumn());
    MouseGesture drag(bench.root, {lever.getCentreX(), lever.getY() + 1.0f});
    EXPECT_TRUE(bench.picks.empty()); // row 0 is already current
    // With 16 pt rows the expected picks trace as follows: 5 and 15.9 stay in row 0, 16.0 enters
    // row 1, 20 and 31.9 stay there, 100 lies past the end and lands on row 3, and -5 above the
    // top lands back on row 0.
    for (float y : {5.0f, 15.9f, 16.0f, 20.0f, 31.9f, 100.0f, -5.0f})
        drag.moveTo({lever.getCentreX(), lever.getY() + y});
    drag.release();
    EXPECT_EQ(bench.picks, (std::vector<int>{1, 3, 0})); // once on entering each new row
}

TEST(JunoToggleWidget, TapOnTheLitCellPicksAgain)
{
    for (const bool horizontal : {false, true})
    {
        Bench<JunoToggle> bench;
        bench.mount(std::make_unique<JunoToggle>(
            JunoToggle::Options{"VOICE", {"60", "106"}, {1, 0}, 34.0f, horizontal, 16.0f},
            [&bench] { return bench.selected; }, [&bench](int v) { bench.picks.push_back(v); }));
        // The setter here does not write selected back, so the widget keeps showing index 0
        // through both clicks.
        bench.selected = 1; // "60"
        ASSERT_EQ(bench.widget->currentIndex(), 0);
        // A tap on the already lit cell 0 still reports its value 1; the tap on cell 1 then
        // reports 0.
        click(bench.root, bench.root.getLocalArea(bench.widget.get(), bench.widget->cellRect(0)).getCentre());
        click(bench.root, bench.root.getLocalArea(bench.widget.get(), bench.widget->cellRect(1)).getCentre());
        EXPECT_EQ(bench.picks, (std::vector<int>{1, 0})) << horizontal;
    }
}

TEST(JunoToggleWidget, ValueListDecidesTheLitCell)
{
    Bench<JunoToggle> bench;
    bench.mount(fourWayToggle(bench, {2, 0, 1, 3}));
    bench.selected = 0;
    // Value 0 sits at index 1 of {2, 0, 1, 3}, so cell 1 is the current one.
    EXPECT_EQ(bench.widget->currentIndex(), 1);
    bench.selected = 7;
    // A value missing from the list, here 7, falls back to index 0.
    EXPECT_EQ(bench.widget->currentIndex(), 0);
    bench.selected = 0;
    const auto image = paintToImage(bench.root, 2.0f);
    const auto lit = bench.root.getLocalArea(bench.widget.get(), bench.widget->cellRect(1));
    const auto unlit = bench.root.getLocalArea(bench.widget.get(), bench.widget->cellRect(2));
    EXPECT_TRUE(nearColour(colourAt(image, lit.getX() + 3, lit.getCentreY(), 2.0f), Palette::accent()));
    // The unlit check widens the tolerance to 40, so even a colour only loosely near the accent
    // fails it; both samples sit 3 pt inside a cell's left edge.
    EXPECT_FALSE(
        nearColour(colourAt(image, unlit.getX() + 3, unlit.getCentreY(), 2.0f), Palette::accent(), 40));
}

TEST(JunoToggleWidget, HorizontalFormHasNoCaption)
{
    Bench<JunoToggle> wide;
    wide.mount(std::make_unique<JunoToggle>(
        JunoToggle::Options{"HIDDEN", {"60", "106"}, {}, 300.0f, true, 16.0f}, [] { return 0; }, [](int) {}));
    // Face height is the cell height alone, with no band left above it for the caption.
    EXPECT_FLOAT_EQ(wide.widget->faceSize().y, JunoToggle::horizontalCellHeight);
    EXPECT_LT(wide.widget->faceSize().x, 100.0f); // the cell width of the vertical form is not used
}

TEST(JunoStepFaderWidget, DragReportsWholeStepsAndReleaseSnapsBack)
{
    Bench<JunoStepFader> bench;
    bench.mount(std::make_unique<JunoStepFader>(
        "HPF", 4, 100.0f, [&bench] { return bench.selected; },
        [&bench](int s)
        {
            bench.picks.push_back(s);
            bench.selected = s;
        }));
    const auto track = bench.root.getLocalArea(bench.widget.get(), bench.widget->track());
    // Starting 92 pt down the 100 pt track is a fraction of 0.08, which rounds to step 0 of 3, the
    // current step, so pressing reports nothing.
    MouseGesture drag(bench.root, {track.getCentreX(), track.getY() + 92.0f});
    EXPECT_TRUE(bench.picks.empty()); // step 0 already
    // Just above the middle: f a hair over 0.5, so 1.5 steps round up to 2.
    drag.moveTo({track.getCentreX(), track.getY() + 49.9f});
    ASSERT_TRUE(bench.widget->dragFraction());
    EXPECT_NEAR(*bench.widget->dragFraction(), 0.5, 0.002);
    // The cap offset is 4 + 78 × (1 − f), running from 82 at step 0 to 4 at step 3; at f 0.5 that
    // is 43.
    EXPECT_NEAR(bench.widget->capOffset(), 78.0f * 0.5f + 4.0f, 0.2f); // follows the finger
    // At 8 pt down f is 0.92 and 2.76 steps round to 3, the second pick; 40 pt above the track
    // clamps to the top and reports nothing new.
    drag.moveTo({track.getCentreX(), track.getY() + 8.0f});
    drag.moveTo({track.getCentreX(), track.getY() - 40.0f});
    drag.release();
    EXPECT_EQ(bench.picks, (std::vector<int>{2, 3}));
    // Releasing clears the drag fraction, so the cap is placed from the step the getter returns.
    EXPECT_FALSE(bench.widget->dragFraction());
    EXPECT_FLOAT_EQ(bench.widget->capOffset(), 4.0f); // at step 3, the top
    bench.selected = 0;
    // With no drag the cap follows the getter alone: step 0 puts it at the bottom, 82 pt.
    EXPECT_FLOAT_EQ(bench.widget->capOffset(), 82.0f);
}

TEST(JunoStepFaderWidget, NumeralsReadFromTheTopStepDown)
{
    Bench<JunoStepFader> bench;
    bench.mount(std::make_unique<JunoStepFader>(
        "HPF", 4, 100.0f, [] { return 0; }, [](int) {}));
    const auto image = paintToImage(bench.root, 2.0f);
    const auto track = bench.root.getLocalArea(bench.widget.get(), bench.widget->track());
    // Each numeral is dim ink in its quarter of the track, 20 pt right of the slot.
    for (int i = 0; i < 4; ++i)
    {
        // Each numeral is searched within 4 pt of the middle of quarter i, track top + 12.5 + 25 ×
        // i, in half-point steps, since any stroke of the glyph counts.
        bool inked = false;
        for (float dx = -4; dx <= 4 && !inked; dx += 0.5f)
            for (float dy = -4; dy <= 4 && !inked; dy += 0.5f)
                inked = nearColour(
                    colourAt(image, track.getCentreX() + 20 + dx, track.getY() + 12.5f + 25 * i + dy, 2.0f),
                    Palette::dim(), 30);
        EXPECT_TRUE(inked) << i;
    }
}

TEST(JunoKeyWidget, LampAndCapLook)
{
    int taps = 0;
    bool on = true;
    Bench<JunoKey> bench;
    // The getter reads on and the tap callback only counts; with false as the third argument the
    // key is built without a lamp.
    bench.mount(std::make_unique<JunoKey>(
        "SUB", [&on] { return on; }, false, JunoCap::dark, 28.0f, [&taps] { ++taps; }));
    EXPECT_FLOAT_EQ(bench.widget->faceSize().y, JunoKey::capHeight); // no lamp, no gap
    click(bench.root, bench.face().getCentre());
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(on); // the key never changes its own state

    const auto image = paintToImage(bench.root, 2.0f);
    const auto face = bench.face();
    // A lit dark key: accent outline just inside its edge.
    EXPECT_TRUE(
        nearColour(colourAt(image, face.getCentreX(), face.getY() + 0.25f, 2.0f), Palette::accent(), 30));

    Bench<JunoKey> lamp;
    lamp.mount(std::make_unique<JunoKey>(
        "HOLD", [] { return true; }, true, JunoCap::cream, 40.0f, [] {}));
    // With true the face grows by the lamp and the gap above the cap.
    EXPECT_FLOAT_EQ(lamp.widget->faceSize().y, JunoKey::lampSize + JunoKey::lampGap + JunoKey::capHeight);
    const auto lit = paintToImage(lamp.root, 2.0f);
    const auto lf = lamp.face();
    // The lamp, lit by a getter returning true, shows red 2.5 pt below the face top.
    EXPECT_TRUE(nearColour(colourAt(lit, lf.getCentreX(), lf.getY() + 2.5f, 2.0f), Palette::red(), 10));
}

TEST(NameBoxWidget, TheLongestNameKeepsClearOfTheOutline)
{
    for (const bool lit : {true, false})
    {
        Bench<NameBox> bench;
        bench.mount(std::make_unique<NameBox>(
            64.0f, [] { return juce::String("HARMONIC MINOR"); }, [lit] { return lit; }));
        const auto image = paintToImage(bench.root, 1.0f);
        const auto face = bench.face();
        const auto ink = lit ? Palette::brassText() : Palette::label();
        // The text's columns: none within the inset of either side, and the text is there.
        int inkedNearEdge = 0, inked = 0;
        // Only rows more than 4 pt inside the top and bottom edges are scanned, keeping the top
        // and bottom of the face out of the count.
        for (int y = static_cast<int>(face.getY()) + 4; y < static_cast<int>(face.getBottom()) - 4; ++y)
            for (int x = static_cast<int>(face.getX()); x < static_cast<int>(face.getRight()); ++x)
            {
                if (!nearColour(image.getPixelAt(x, y), ink, 60)) continue;
                ++inked;
                // Distance to the nearer side, measured on the right to the last pixel column,
                // getRight() − 1; half a point of slack is allowed against textInset.
                const float fromEdge = std::min(static_cast<float>(x) - face.getX(),
                                                face.getRight() - 1.0f - static_cast<float>(x));
                if (fromEdge < NameBox::textInset - 0.5f) ++inkedNearEdge;
            }
        // More than 20 inked pixels shows the text was drawn, so a zero near-edge count is not
        // just an empty box.
        EXPECT_GT(inked, 20) << (lit ? "lit" : "unlit");
        EXPECT_EQ(inkedNearEdge, 0) << (lit ? "lit" : "unlit");
    }
}

TEST(JunoDialWidget, ReadoutRoundsThePercentage)
{
    double value = 0.456;
    Bench<JunoDial> bench;
    bench.mount(std::make_unique<JunoDial>(
        "TIME", [&value] { return value; }, 26.0f, [&value](double x) { value = x; }));
    // 0.456 is 45.6 percent, which rounds to 46 rather than truncating to 45.
    EXPECT_EQ(bench.widget->readoutText(), "46");
    value = 1.0;
    EXPECT_EQ(bench.widget->readoutText(), "100");
    // An upward drag on the knob turns it: 70 pt is half the range.
    value = 0.3;
    const auto knob =
        bench.root.getLocalArea(&bench.widget->knob(), bench.widget->knob().getLocalBounds().toFloat());
    mouseDrag(bench.root, knob.getCentre(), knob.getCentre().translated(0, -70));
    // 70 pt up adds 0.5 to 0.3, so the full range takes 140 pt of travel.
    EXPECT_NEAR(value, 0.8, 1e-6);
}

TEST(FrontPanelWidgets, AfterAChangeEachShowsWhatAFreshOneShows)
{
    // Widgets keep their look as a layer: one that has shown another value must now look exactly as
    // a new one showing this value, at a fractional scale too.
    struct Shown
    {
        double value = 0.2;
        juce::String text = "ONE";
        bool lit = false;
        int step = 0;
    };
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<juce::Component>(Shown&)> make;
    };
    // Sets a PanelWidget's face at (10, 10) as Bench::mount does and hands it back as a plain
    // Component.
    const auto place = [](std::unique_ptr<PanelWidget> w) -> std::unique_ptr<juce::Component>
    {
        const auto size = w->faceSize();
        w->place({10.0f, 10.0f, size.x, size.y});
        return w;
    };
    const Case cases[] = {
        {"knob",
         [](Shown& s)
         {
             auto knob = std::make_unique<MiniKnob>(MiniKnob::Binding{[&s] { return s.value; }, {}}, 26.0f,
                                                    std::nullopt);
             // MiniKnob is sized with setBounds at a fixed 30 by 30 rather than by a face size.
             knob->setBounds(10, 10, 30, 30);
             return knob;
         }},
        {"dial",
         [&](Shown& s)
         {
             return place(std::make_unique<JunoDial>(
                 "TIME", [&s] { return s.value; }, 26.0f, [](double) {}));
         }},
        {"label",
         [&](Shown& s) {
             return place(
                 std::make_unique<JunoLabel>([&s] { return s.text; }, JunoLabel::smallCaption(), "WWWW"));
         }},
        {"name box",
         [&](Shown& s)
         {
             return place(std::make_unique<NameBox>(
                 64.0f, [&s] { return s.text; }, [&s] { return s.lit; }));
         }},
        {"step fader",
         [&](Shown& s)
         {
             return place(std::make_unique<JunoStepFader>(
                 "HPF", 4, 100.0f, [&s] { return s.step; }, [](int) {}));
         }},
    };
    // Moves every field away from its default, so each case draws a different picture afterwards.
    const auto change = [](Shown& s)
    {
        s.value = 0.9;
        s.text = "TWO";
        s.lit = true;
        s.step = 3;
    };
    for (const auto& c : cases)
        for (const float scale : {1.0f, 1.5f, 1.8f})
        {
            // Paints the widget inside a throwaway 120 by 160 root, then detaches it so the same
            // widget can be painted again inside the next root.
            const auto picture = [scale](juce::Component& widget)
            {
                juce::Component root;
                root.setSize(120, 160);
                root.addAndMakeVisible(widget);
                auto image = paintToImage(root, scale);
                root.removeChildComponent(&widget);
                return image;
            };
            // Declared before changed and fresh, so the widgets whose lambdas refer to these are
            // destroyed first.
            Shown before, after;
            change(after);
            // This widget is built on the defaults and painted once; then before is changed under
            // it and it is painted again, while fresh is built on the changed values from the
            // start.
            auto changed = c.make(before);
            const auto first = picture(*changed);
            change(before);
            const auto again = picture(*changed);
            auto fresh = c.make(after);
            const auto expected = picture(*fresh);
            int differing = 0, changedPixels = 0;
            for (int y = 0; y < expected.getHeight(); ++y)
                for (int x = 0; x < expected.getWidth(); ++x)
                {
                    // The second picture must match the fresh one everywhere; the first must
                    // differ somewhere, or the match would pass without the change ever showing.
                    differing += again.getPixelAt(x, y) != expected.getPixelAt(x, y);
                    changedPixels += first.getPixelAt(x, y) != expected.getPixelAt(x, y);
                }
            EXPECT_GT(changedPixels, 0) << c.name << " at " << scale; // the change shows at all
            EXPECT_EQ(differing, 0) << c.name << " at " << scale;
        }
}
