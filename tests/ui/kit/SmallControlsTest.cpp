// The small shared controls: mini knob, orange and dark buttons, tag, mini slider, volume slider.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "ui/kit/DarkButton.h"
#include "ui/kit/MiniHSlider.h"
#include "ui/kit/MiniKnob.h"
#include "ui/kit/OrangeButton.h"
#include "ui/kit/Tag.h"
#include "ui/kit/VolumeSlider.h"
#include "ui/support/Palette.h"

namespace q51
{
namespace
{

// Sizes the view to its ideal size rounded up, plus any extra, and makes it visible. Hit tests and
// painting then cover the whole view.
template <class View> void fit(View& view, int extraW = 0, int extraH = 0)
{
    const auto size = view.idealSize();
    view.setSize(static_cast<int>(std::ceil(size.x)) + extraW, static_cast<int>(std::ceil(size.y)) + extraH);
    view.setVisible(true);
}

// A knob over a plain value that counts its writes.
struct KnobFixture
{
    // Starts mid-range, so drags in both directions show a change.
    double value = 0.3;
    // Counts setter calls, so a single touch can be shown to write exactly once.
    int writes = 0;
    // The getter and setter capture this, so the fixture must not be copied or moved once built.
    // The last argument, 0.5, is where a double tap returns the knob. value and writes are
    // declared first, so they are ready before the knob is constructed.
    MiniKnob knob{{[this] { return value; }, [this](double v) { value = v, ++writes; }}, 40.0f, 0.5};
    KnobFixture() { fit(knob); }
    // Touches land here, in the knob's own coordinates.
    juce::Point<float> centre() const { return knob.getLocalBounds().toFloat().getCentre(); }
};

TEST(MiniKnobView, AVerticalDragTurnsItFromTheValueWhereItBegan)
{
    KnobFixture f;
    test::MouseGesture drag(f.knob, f.centre());
    // Moving up 70 pt raises the value by 0.5, from 0.3 to 0.8, so 140 pt spans the whole range.
    drag.dragTo(f.centre().translated(0, -70), 4);
    EXPECT_NEAR(f.value, 0.8, 1e-9);
    drag.dragTo(f.centre().translated(30, -140), 4); // sideways movement is ignored
    // Moving up 140 pt would give 0.3 + 1.0 = 1.3, which clamps to 1.0.
    EXPECT_DOUBLE_EQ(f.value, 1.0);
    drag.dragTo(f.centre().translated(0, -70), 4);
    // Coming back to −70 gives 0.8 again. The value is worked out from the drag's start each time,
    // not added onto the clamped value.
    EXPECT_NEAR(f.value, 0.8, 1e-9);
    drag.release();
    EXPECT_FALSE(f.knob.dragStart().has_value());

    // The next drag starts from the value then current.
    test::mouseDrag(f.knob, f.centre(), f.centre().translated(0, 70));
    // The new drag starts at 0.8, and 70 pt down takes off 0.5, leaving 0.3.
    EXPECT_NEAR(f.value, 0.3, 1e-9);
    f.value = 0.3;
    test::mouseDrag(f.knob, f.centre(), f.centre().translated(0, 70));
    // From 0.3, moving down 70 pt would give −0.2, which clamps to 0.
    EXPECT_DOUBLE_EQ(f.value, 0.0);
}

TEST(MiniKnobView, ATouchWritesTheClampedValueOnceAndADoubleTapGoesHome)
{
    KnobFixture f;
    // An out-of-range value the knob has never written.
    f.value = 1.7;
    test::MouseGesture touch(f.knob, f.centre());
    // Pressing alone writes once, already clamped into 0 to 1.
    EXPECT_EQ(f.writes, 1);
    EXPECT_DOUBLE_EQ(f.value, 1.0);
    touch.release();
    EXPECT_EQ(f.writes, 1);

    // A NaN read back is written as 0 on a plain click.
    f.value = std::nan("");
    test::click(f.knob, f.centre());
    EXPECT_DOUBLE_EQ(f.value, 0.0);

    // Moving up 28 pt moves the value 0.2 off its start. The double tap then has to bring it back
    // to the home value, 0.5.
    test::mouseDrag(f.knob, f.centre(), f.centre().translated(0, -28));
    test::click(f.knob, f.centre(), 2);
    EXPECT_DOUBLE_EQ(f.value, 0.5);

    double v = 0.9;
    // With no home value, a double tap leaves the value as it was.
    MiniKnob homeless({[&v] { return v; }, [&v](double n) { v = n; }}, 30.0f, std::nullopt);
    fit(homeless);
    test::click(homeless, {15, 15}, 2);
    EXPECT_DOUBLE_EQ(v, 0.9);
}

TEST(MiniKnobView, ThePointerTurnsFromDownLeftToDownRightAndOnlyTheDiscTakesTouches)
{
    // The angle runs linearly from −135° at 0, through 0° at 0.5, to 135° at 1. NaN takes the same
    // angle as 0.
    EXPECT_FLOAT_EQ(MiniKnob::pointerAngle(0.0), -135.0f);
    EXPECT_FLOAT_EQ(MiniKnob::pointerAngle(0.5), 0.0f);
    EXPECT_FLOAT_EQ(MiniKnob::pointerAngle(1.0), 135.0f);
    EXPECT_FLOAT_EQ(MiniKnob::pointerAngle(std::nan("")), -135.0f);

    KnobFixture f;
    f.value = 0.5;
    // At 0.5 the pointer is upright. Samples 0.24 × 40 = 9.6 pt above and below the centre (20,
    // 20): only the point above may be bright.
    const auto image = test::paintToImage(f.knob, 2.0f);
    // At 0.5 the bright pointer stands straight above the centre.
    EXPECT_TRUE(
        test::nearColour(test::colourAt(image, 20.0f, 20.0f - 0.24f * 40.0f, 2.0f), Palette::bright(), 4));
    EXPECT_FALSE(
        test::nearColour(test::colourAt(image, 20.0f, 20.0f + 0.24f * 40.0f, 2.0f), Palette::bright(), 40));
    // Hit testing follows the disc, not the square frame.
    EXPECT_TRUE(f.knob.hitTest(20, 20));
    EXPECT_FALSE(f.knob.hitTest(1, 1)); // the frame's corner lies outside the circle
}

TEST(Buttons, ATapRunsTheActionAndALongLabelWidensTheButton)
{
    int orange = 0, dark = 0;
    OrangeButton file("FILE", [&orange] { ++orange; });
    OrangeButton longer("FILE IT IN THE LIBRARY", [] {});
    DarkButton cancel("CANCEL", [&dark] { ++dark; });
    fit(file);
    fit(longer);
    fit(cancel);
    test::click(file, {10, 10});
    test::click(cancel, {10, 10});
    EXPECT_EQ(orange, 1);
    EXPECT_EQ(dark, 1);
    // A press that leaves the button before it lifts runs nothing.
    test::mouseDrag(cancel, {10, 10}, {10, 200});
    EXPECT_EQ(dark, 1);
    // A longer label widens the button but keeps its height.
    EXPECT_GT(longer.idealSize().x, file.idealSize().x);
    EXPECT_FLOAT_EQ(longer.idealSize().y, file.idealSize().y);

    const auto o = test::paintToImage(file, 2.0f);
    // Samples a few points in from the left edge at mid-height, inside the fill. For the dark
    // button, a point 0.25 pt from the top lands on the border.
    EXPECT_TRUE(test::nearColour(test::colourAt(o, 3.0f, file.getHeight() * 0.5f, 2.0f), Palette::accent()));
    const auto d = test::paintToImage(cancel, 2.0f);
    EXPECT_TRUE(
        test::nearColour(test::colourAt(d, 4.0f, cancel.getHeight() * 0.5f, 2.0f), Palette::carbon()));
    EXPECT_TRUE(
        test::nearColour(test::colourAt(d, cancel.getWidth() * 0.5f, 0.25f, 2.0f), Palette::chipEdge(), 4));
}

TEST(TagView, ActiveTagsFillWithTheirColourAndDisabledOnesFadeAndIgnoreTaps)
{
    int taps = 0;
    // The second flag controls the fill and the fourth controls whether taps run the action, as
    // the checks below show.
    Tag active("MAJ", true, Palette::brass(), true, [&taps] { ++taps; });
    Tag inactive("MAJ", false, Palette::brass(), true, [&taps] { ++taps; });
    Tag disabled("MAJ", true, Palette::brass(), false, [&taps] { ++taps; });
    for (auto* t : {&active, &inactive, &disabled})
        fit(*t);
    // The ideal height is 34, so y 17 in these clicks is mid-height.
    EXPECT_FLOAT_EQ(active.idealSize().y, 34.0f);
    test::click(active, {10, 17});
    test::click(disabled, {10, 17});
    // Only the enabled tag counts its tap. The inactive one is never clicked.
    EXPECT_EQ(taps, 1);

    // Paints the tag at scale 2 and samples it 4 pt in, at mid-height, inside the fill.
    const auto fillAt = [](Tag& t) { return test::colourAt(test::paintToImage(t, 2.0f), 4.0f, 17.0f, 2.0f); };
    EXPECT_TRUE(test::nearColour(fillAt(active), Palette::brass()));
    EXPECT_EQ(fillAt(inactive).getAlpha(), 0); // no fill
    const auto faded = fillAt(disabled);
    // A disabled tag keeps its colour but draws it at about 35% alpha.
    EXPECT_NEAR(faded.getFloatAlpha(), 0.35f, 0.02f);
    EXPECT_TRUE(test::nearColour(faded.withAlpha(1.0f), Palette::brass(), 3));
    // The inactive outline is the chip edge.
    EXPECT_TRUE(test::nearColour(test::colourAt(test::paintToImage(inactive, 2.0f), 20.0f, 0.25f, 2.0f),
                                 Palette::chipEdge(), 4));

    Tag longer("MAJOR PENTATONIC", false, Palette::brass(), true, [] {});
    EXPECT_GT(longer.idealSize().x, active.idealSize().x);
}

class SlidersTest : public test::UiControllerFixture
{
protected:
    void SetUp() override { make(); }
};

TEST_F(SlidersTest, TheMiniSliderSetsXOverWidthAndClampsPastItsEnds)
{
    // The formatter maps 0 to 1 onto 40 to 240, e.g. 0.25 shows as 90.
    MiniHSlider tempo(*controller, "TEMPO", "seqTempo",
                      [](double v) { return juce::String(juce::roundToInt(40.0 + v * 200.0)); });
    fit(tempo);
    const auto track = tempo.trackArea();
    EXPECT_FLOAT_EQ(track.getWidth(), 92.0f);
    EXPECT_FLOAT_EQ(track.getHeight(), 10.0f);
    // Clicking 23 pt into a 92 pt track sets 23 / 92 = 0.25.
    test::click(tempo, {track.getX() + 23.0f, track.getCentreY()});
    EXPECT_DOUBLE_EQ(controller->patch().value("seqTempo"), 0.25);
    test::mouseDrag(tempo, track.getCentre(), {track.getX() - 50.0f, track.getCentreY()});
    EXPECT_DOUBLE_EQ(controller->patch().value("seqTempo"), 0.0);
    // Even at 0 a 4 pt lit stub stays visible.
    EXPECT_FLOAT_EQ(tempo.litArea().getWidth(), 4.0f); // a lit stub at 0
    test::mouseDrag(tempo, track.getCentre(), {track.getRight() + 50.0f, track.getCentreY()});
    EXPECT_DOUBLE_EQ(controller->patch().value("seqTempo"), 1.0);
    controller->setParam("seqTempo", 0.4);
    // The lit part grows in proportion to the value: 0.4 × 92 = 36.8 pt.
    EXPECT_FLOAT_EQ(tempo.litArea().getWidth(), 0.4f * 92.0f);
    // Only the track takes touches.
    EXPECT_FALSE(tempo.hitTest(46, 2));
    EXPECT_TRUE(tempo.hitTest(46, static_cast<int>(track.getCentreY())));
    const auto image = test::paintToImage(tempo, 2.0f);
    // At 20 pt in the track is inside the 36.8 pt lit part, so it shows the accent. At 70 pt it is
    // past the lit part and shows the bare track colour.
    EXPECT_TRUE(test::nearColour(test::colourAt(image, track.getX() + 20.0f, track.getCentreY(), 2.0f),
                                 Palette::accent()));
    EXPECT_TRUE(test::nearColour(test::colourAt(image, track.getX() + 70.0f, track.getCentreY(), 2.0f),
                                 Palette::track()));
}

TEST_F(SlidersTest, TheVolumeSliderSpansTwiceUnityAndADoubleTapRestoresIt)
{
    VolumeSlider volume(*controller);
    volume.setSize(260, 16);
    volume.setVisible(true);
    const auto track = volume.trackArea();
    // Clicking the track's centre gives unity, so the track spans 0 to 2.
    test::click(volume, track.getCentre());
    EXPECT_NEAR(controller->masterVolume(), 1.0, 1e-6);
    test::mouseDrag(volume, track.getCentre(), {track.getRight() + 30.0f, track.getCentreY()});
    EXPECT_DOUBLE_EQ(controller->masterVolume(), 2.0);
    // The readout shows the level as a percentage of unity. The engine's parameter carries the
    // same value.
    EXPECT_EQ(volume.readout(), "200");
    EXPECT_FLOAT_EQ(engine->params.masterVol.load(), 2.0f);
    test::mouseDrag(volume, track.getCentre(), {track.getX() - 30.0f, track.getCentreY()});
    EXPECT_DOUBLE_EQ(controller->masterVolume(), 0.0);
    // At zero the lit stub is 5 pt, unlike the mini slider's 4.
    EXPECT_FLOAT_EQ(volume.litArea().getWidth(), 5.0f);

    // A double tap within the touch margin restores unity and stores it.
    test::click(volume, {track.getX() + 10.0f, track.getBottom() + 1.0f}, 2);
    EXPECT_DOUBLE_EQ(controller->masterVolume(), 1.0);
    // Unity is written to shared storage under "q51.volume" as well as to the controller.
    EXPECT_EQ(shared->doubleValue("q51.volume"), 1.0);
    // The horizontal touch margin reaches 9 pt but not 11 pt beyond the track's left end.
    EXPECT_TRUE(volume.hitTest(static_cast<int>(track.getX()) - 9, 8));
    EXPECT_FALSE(volume.hitTest(static_cast<int>(track.getX()) - 11, 8));

    // The unity mark stands on the middle of the track.
    EXPECT_FLOAT_EQ(volume.unityMark().getCentreX(), track.getCentreX());
    // With nothing lit, the centre pixel shows the unity mark in the dim colour.
    controller->setMasterVolume(0.0);
    const auto image = test::paintToImage(volume, 2.0f);
    EXPECT_TRUE(test::nearColour(test::colourAt(image, track.getCentreX(), track.getCentreY(), 2.0f),
                                 Palette::dim(), 3));
    // A NaN level shows "--" and keeps the 5 pt stub rather than a NaN width.
    controller->setMasterVolume(std::nan(""));
    EXPECT_EQ(volume.readout(), "--");
    EXPECT_FLOAT_EQ(volume.litArea().getWidth(), 5.0f);
}

} // namespace
} // namespace q51
