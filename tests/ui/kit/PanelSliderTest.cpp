// The panel fader: readouts, the position-to-value map, the cap's place, its gestures through
// synthetic mouse events over a real controller, its colours, and its reach into the sound.
#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "ui/kit/PanelSlider.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelReadout.h"

namespace q51
{
namespace
{

using test::UiControllerFixture;

TEST(PanelSliderReadout, PercentRoundedHalvesAwayFromZero)
{
    const struct
    {
        double v;
        const char* text;
    } cases[] = {{1.0, "100"},         {0.0, "00"},      {0.05, "05"}, {0.125, "13"},
                 {0.004, "00"},        {0.995, "100"},   {0.5, "50"},  {-0.05, "-5"},
                 {std::nan(""), "--"}, {INFINITY, "--"}, {1e300, "--"}};
    for (const auto& c : cases)
        EXPECT_EQ(percentReadout(c.v), c.text) << c.v;
}

TEST(PanelSliderMap, TouchesMapLinearlyBetweenTheMarginsAndClamp)
{
    const struct
    {
        float y;
        double value;
    } cases[] = {{8, 1.0}, {58, 0.5}, {108, 0.0}, {0, 1.0}, {116, 0.0}, {-50, 1.0}, {500, 0.0}, {33, 0.75}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(PanelSlider::valueAt(c.y, 116.0f), c.value) << c.y;
    // A fader too short for its margins gives a number anyway: 0 for what is not one.
    EXPECT_DOUBLE_EQ(PanelSlider::valueAt(8.0f, 16.0f), 0.0);
    EXPECT_TRUE(std::isfinite(PanelSlider::valueAt(std::nanf(""), 116.0f)));
}

TEST(PanelSliderMap, TheCapRestsBetweenFourPointMargins)
{
    EXPECT_FLOAT_EQ(PanelSlider::capTop(0.5, 116.0f, 15.0f), 50.5f);
    EXPECT_FLOAT_EQ(PanelSlider::capTop(1.0, 116.0f, 15.0f), 4.0f);
    EXPECT_FLOAT_EQ(PanelSlider::capTop(0.0, 116.0f, 15.0f) + 15.0f, 116.0f - 4.0f);
    EXPECT_FLOAT_EQ(PanelSlider::capTop(std::nan(""), 116.0f, 15.0f),
                    PanelSlider::capTop(0.0, 116.0f, 15.0f));
}

class PanelSliderTest : public UiControllerFixture
{
protected:
    // A fader of track height 116 in a 36-pt column, its counted writes.
    std::unique_ptr<PanelSlider> make(std::string_view id, bool scrollable)
    {
        auto& c = controller ? *controller : UiControllerFixture::make();
        auto slider =
            std::make_unique<PanelSlider>(c, SliderDef{id, "FREQ"}, PanelSlider::Sizes{}, scrollable);
        const auto size = slider->idealSize();
        slider->setSize(static_cast<int>(size.x), static_cast<int>(std::ceil(size.y)));
        writes = c.changes.subscribe([this] { ++changes; });
        return slider;
    }
    // A point of the fader at `y` in its own coordinates, in the slider's.
    juce::Point<float> at(const PanelSlider& s, float y) const
    {
        return s.faderArea().getPosition().translated(15.0f, y);
    }

    int changes = 0;
    Observable::Subscription writes;
};

TEST_F(PanelSliderTest, WithoutScrollingATouchWritesAtOnceAndItsLiftNothingMore)
{
    auto slider = make("vcfFreq", false);
    test::MouseGesture touch(*slider, at(*slider, 58.0f));
    EXPECT_DOUBLE_EQ(controller->patch().vcfFreq, 0.5);
    EXPECT_TRUE(controller->isEdited());
    const int afterTouch = changes;
    EXPECT_GT(afterTouch, 0);
    touch.release();
    EXPECT_EQ(changes, afterTouch);
}

TEST_F(PanelSliderTest, ADragFollowsTheFingerAndClampsBeyondTheMargins)
{
    auto slider = make("vcfRes", false);
    test::MouseGesture drag(*slider, at(*slider, 58.0f));
    drag.dragTo(at(*slider, 33.0f), 4);
    EXPECT_DOUBLE_EQ(controller->patch().vcfRes, 0.75);
    drag.dragTo(at(*slider, -40.0f), 4);
    EXPECT_DOUBLE_EQ(controller->patch().vcfRes, 1.0);
    drag.dragTo(at(*slider, 300.0f), 4);
    EXPECT_DOUBLE_EQ(controller->patch().vcfRes, 0.0);
    drag.release();
    EXPECT_EQ(slider->readout(), "00");
}

TEST_F(PanelSliderTest, WhenScrollingATapWritesWhereItLifts)
{
    auto slider = make("vcfFreq", true);
    controller->setParam("vcfFreq", 0.2);
    changes = 0;
    test::MouseGesture tap(*slider, at(*slider, 33.0f));
    EXPECT_EQ(changes, 0);
    tap.release();
    EXPECT_DOUBLE_EQ(controller->patch().vcfFreq, 0.75);
}

TEST_F(PanelSliderTest, WhenScrollingADragWritesOnlyAfterTwelvePoints)
{
    auto slider = make("vcfFreq", true);
    controller->setParam("vcfFreq", 0.2);
    changes = 0;
    test::MouseGesture drag(*slider, at(*slider, 58.0f));
    drag.moveTo(at(*slider, 58.0f - 11.5f));
    EXPECT_EQ(changes, 0);
    EXPECT_DOUBLE_EQ(controller->patch().vcfFreq, 0.2);
    drag.moveTo(at(*slider, 58.0f - 12.0f));
    EXPECT_NEAR(controller->patch().vcfFreq, 0.5 + 12.0 / 100.0, 1e-9);
    drag.moveTo(at(*slider, 8.0f));
    EXPECT_DOUBLE_EQ(controller->patch().vcfFreq, 1.0);
    const int beforeLift = changes;
    drag.release();
    EXPECT_EQ(changes, beforeLift); // the lift of a drag is no tap
}

TEST_F(PanelSliderTest, OnlyTheFaderAreaTakesTouches)
{
    auto slider = make("vcfFreq", false);
    const auto fader = slider->faderArea();
    EXPECT_TRUE(slider->hitTest(static_cast<int>(fader.getCentreX()), static_cast<int>(fader.getCentreY())));
    EXPECT_FALSE(slider->hitTest(static_cast<int>(fader.getCentreX()), 5));                       // caption
    EXPECT_FALSE(slider->hitTest(static_cast<int>(fader.getCentreX()), slider->getHeight() - 2)); // readout
}

TEST_F(PanelSliderTest, AnUnknownKeyReadsZeroAndStillWrites)
{
    auto slider = make("noSuchKey", false);
    EXPECT_DOUBLE_EQ(slider->value(), 0.0);
    EXPECT_EQ(slider->readout(), "00");
    test::click(*slider, at(*slider, 20.0f));
    EXPECT_GT(changes, 0); // the write went through the controller
    EXPECT_EQ(slider->readout(), "00");
}

TEST_F(PanelSliderTest, PaintsTrackCapAccentLineAndTicksInThePaletteColours)
{
    auto slider = make("vcfFreq", false);
    controller->setParam("vcfFreq", 1.0);
    constexpr float scale = 2.0f;
    const auto image = test::paintToImage(*slider, scale);
    test::savePng(image, "panel-slider-top");
    const auto fader = slider->faderArea();
    const float cx = fader.getCentreX();
    const float capTop = fader.getY() + 4.0f;
    // The accent line sits 1.5 pt below the cap's middle.
    EXPECT_TRUE(
        test::nearColour(test::colourAt(image, cx, capTop + 7.5f + 1.5f, scale), Palette::accent(), 3));
    // The cap's body near its top is the top of its gradient.
    EXPECT_TRUE(
        test::nearColour(test::colourAt(image, cx - 8.0f, capTop + 1.5f, scale), Palette::capTop(), 12));
    // Below the cap: the bare track.
    EXPECT_TRUE(
        test::nearColour(test::colourAt(image, cx, fader.getBottom() - 20.0f, scale), Palette::track(), 2));
    // The lowest tick of the left rail: 6 pt above the fader's bottom, 2 pt in from its left.
    EXPECT_TRUE(test::nearColour(test::colourAt(image, fader.getX() + 4.0f, fader.getBottom() - 6.0f, scale),
                                 Palette::tick(), 6));
}

// The sound's brightness: how much of the signal is in its sample-to-sample changes.
double brightness(const std::vector<float>& x)
{
    double level = 0.0, change = 0.0;
    for (size_t i = 1; i < x.size(); ++i)
    {
        level += static_cast<double>(x[i]) * x[i];
        change += static_cast<double>(x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    }
    return level > 0.0 ? std::sqrt(change / level) : 0.0;
}

TEST_F(PanelSliderTest, DraggingTheCutoffFaderChangesTheSoundTheEngineRenders)
{
    auto slider = make("vcfFreq", false);
    controller->setParam("vcfFreq", 0.1);
    controller->setParam("vcfEnv", 0.0);
    controller->setParam("vcfLfo", 0.0);
    controller->noteOn(48, 1.0f);
    auto renderBlock = [this]
    {
        std::vector<float> left(24000), right(24000);
        for (size_t done = 0; done < left.size(); done += 512)
        {
            const int n = static_cast<int>(std::min<size_t>(512, left.size() - done));
            engine->render(left.data() + done, right.data() + done, n);
        }
        return std::vector<float>(left.begin() + 12000, left.end());
    };
    const auto dark = renderBlock();

    // Drag the cap from the bottom to the top of the fader.
    test::mouseDrag(*slider, at(*slider, 108.0f), at(*slider, 8.0f));
    EXPECT_DOUBLE_EQ(controller->patch().vcfFreq, 1.0);
    const auto bright = renderBlock();

    ASSERT_GT(brightness(dark), 0.0);
    EXPECT_GT(brightness(bright), 2.0 * brightness(dark));
}

} // namespace
} // namespace q51
