/*
 * Checks the sound display's layout in its full and compact forms, when its scope runs, when the
 * scope takes snapshots, and what the display paints. Each test builds a SoundDisplay on the
 * fixture's controller through build, then drives the synth by setting parameters, playing notes
 * and rendering blocks. It reads the result back from the display's areas or from pixels painted
 * into an image at scale 2. The scope shows only what its last snapshot caught, so a test that
 * expects sound in the picture renders and then takes a snapshot before it paints.
 */
#include <gtest/gtest.h>

#include <array>

#include "DesktopWindow.h"
#include "UiTestSupport.h"
#include "dsp/SynthEngine.h"
#include "ui/display/SoundDisplay.h"
#include "ui/support/LayerCache.h"
#include "ui/support/Palette.h"

using namespace q51;
using namespace q51::test;

namespace
{
// Adds a display to the controller fixture. Each build replaces the display, so a reference taken
// from an earlier build must not be used after a rebuild.
class SoundDisplayTest : public UiControllerFixture
{
protected:
    std::unique_ptr<SoundDisplay> display;
    SoundDisplay& build(bool compact, int width, int height)
    {
        // The controller is made on first use only, so a test that set up its own controller, or
        // built once already, keeps it.
        if (!controller) make();
        display = std::make_unique<SoundDisplay>(*controller, compact);
        // Every area the tests check follows from the size given here.
        display->setSize(width, height);
        return *display;
    }
};

// True when some pixel of `area` (points) is near `colour`.
bool anyPixel(const juce::Image& image, juce::Rectangle<float> area, juce::Colour colour, float scale,
              int tolerance)
{
    // Steps half a point each way, so at scale 2 each device pixel of the area is visited once; a
    // 4 by 2 point box samples 8 by 4 points.
    for (float y = area.getY(); y < area.getBottom(); y += 0.5f)
        for (float x = area.getX(); x < area.getRight(); x += 0.5f)
            if (nearColour(colourAt(image, x, y, scale), colour, tolerance)) return true;
    return false;
}
} // namespace

TEST_F(SoundDisplayTest, FullFormLayout)
{
    build(false, 536, 386);
    const auto scope = display->scope().getBounds();
    EXPECT_GT(scope.getHeight(), 200);
    // The scope must end at y 281 or above, which leaves at least 105 points below it for the
    // bottom row.
    EXPECT_LE(scope.getBottom(), 386 - 104 - 1);
    // The bottom row is split into three cells with a point between each pair: (536 − 2) / 3 = 178
    // wide, so the envelope cell starts at 179.
    const float cell = (536.0f - 2.0f) / 3.0f;
    EXPECT_NEAR(display->filterArea().getWidth(), cell, 0.01);
    EXPECT_NEAR(display->envelopeArea().getX(), cell + 1.0f, 0.01);
    // With 9 points off each side, the echo area is 178 − 18 = 160 wide, and it ends 4 points
    // above the bottom at 382.
    EXPECT_NEAR(display->echoArea().getWidth(), cell - 18.0f, 0.01); // padded 9 either side
    EXPECT_NEAR(display->echoArea().getBottom(), 386.0f - 4.0f, 0.01);
}

TEST_F(SoundDisplayTest, CompactFormHasNoEcho)
{
    build(true, 560, 120);
    EXPECT_TRUE(display->echoArea().isEmpty());
    EXPECT_NEAR(display->filterArea().getWidth(), 104.0f, 0.01);
    EXPECT_NEAR(display->envelopeArea().getRight(), 560.0f, 0.01);
    // The filter and envelope cells each take 105 points, 104 plus a point of gap, which leaves
    // 560 − 210 = 350 for the scope.
    EXPECT_EQ(display->scope().getWidth(), 560 - 2 * 105);
}

TEST_F(SoundDisplayTest, ADisplayTakesTheOtherFormAsOneMadeInIt)
{
    for (const bool compact : {true, false})
    {
        SCOPED_TRACE(compact ? "to compact" : "to full");
        // The display is built in the opposite form and painted once, then switched. It must then
        // match a freshly made display in bounds, opaqueness and every pixel, so nothing laid out
        // or painted in the old form may survive setCompact.
        build(!compact, 536, 150);
        paintToImage(*display, 2.0f); // its look in the other form, kept
        display->setCompact(compact);
        SoundDisplay made(*controller, compact);
        made.setSize(536, 150);
        EXPECT_EQ(display->isCompact(), compact);
        EXPECT_EQ(display->scope().getBounds(), made.scope().getBounds());
        EXPECT_EQ(display->scope().isOpaque(), made.scope().isOpaque());
        EXPECT_EQ(differingPixels(paintToImage(*display, 2.0f), paintToImage(made, 2.0f)), 0);
    }
}

// The scope runs only while its display is visible and sits on a window that is itself showing.
// Never being added, a hidden display, a hidden window and removal from the window each stop it.
TEST_F(SoundDisplayTest, ScopeRunsOnlyWhileItsDisplayIsOnAShowingWindow)
{
    build(false, 536, 386);
    const auto& scope = display->scope();
    EXPECT_FALSE(scope.isRunning()) << "on no window";

    DesktopWindow window(536, 386);
    // addChildComponent leaves the display hidden, so being on a window is not enough to start the
    // scope.
    window.addChildComponent(*display);
    EXPECT_FALSE(scope.isRunning()) << "on the window, hidden";
    display->setVisible(true);
    EXPECT_TRUE(scope.isRunning());

    window.setVisible(false);
    EXPECT_FALSE(scope.isRunning()) << "its window hidden";
    window.setVisible(true);
    EXPECT_TRUE(scope.isRunning()) << "its window shown again";

    display->setVisible(false);
    EXPECT_FALSE(scope.isRunning()) << "the display hidden";
    display->setVisible(true);
    EXPECT_TRUE(scope.isRunning());

    window.removeChildComponent(display.get());
    EXPECT_FALSE(scope.isRunning()) << "taken off its window";
}

TEST_F(SoundDisplayTest, WhileItRunsItsOwnFramesBringTheSoundIn)
{
    // Frames come from the window's vertical blank, which only a real X display gives (the test
    // run provides a virtual one).
    if (juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isEmpty()) GTEST_SKIP() << "no X display";
    build(false, 536, 386);
    DesktopWindow window(536, 386);
    window.addAndMakeVisible(*display);
    auto& scope = display->scope();
    ASSERT_TRUE(scope.isRunning());
    // The picture before any note is the baseline that a frame's snapshot must move away from.
    const auto silent = paintToImage(scope);
    controller->setParam("vcaMode", 1); // gate: full level at once
    controller->noteOn(57, 1.0f);
    render(4096);
    // Nothing here takes a snapshot for it: the picture changes only when a frame takes one.
    EXPECT_TRUE(pumpUntil([&] { return differingPixels(paintToImage(scope), silent) > 0; }))
        << "no frame came";
    // The window is a local and is destroyed before the display, which the fixture owns, so the
    // display is taken off it first.
    window.removeChildComponent(display.get());
}

TEST_F(SoundDisplayTest, ScopeShowsTheSoundAndTheHintInSilence)
{
    build(false, 536, 386);
    const auto scope = display->scope().getBounds().toFloat();
    auto image = paintToImage(*display, 2.0f);
    // Silence: a flat line at mid-height and the hint near the bottom.
    EXPECT_TRUE(anyPixel(image, {scope.getCentreX() - 2, scope.getCentreY() - 1, 4, 2}, Palette::accentSoft(),
                         2.0f, 40));
    // The hint is searched for in a 120 by 8 box that runs from 13 to 5 points above the scope's
    // bottom.
    EXPECT_TRUE(
        anyPixel(image, {scope.getCentreX() - 60, scope.getBottom() - 13, 120, 8}, Palette::dim(), 2.0f, 30));

    controller->setParam("vcaMode", 1); // gate: full level at once
    controller->noteOn(57, 1.0f);
    render(4096);
    // Painting alone would still show the last snapshot, which was silence, so the rendered sound
    // is caught here first.
    display->scope().takeSnapshot();
    image = paintToImage(*display, 2.0f);
    // Once sound is caught, the same box holds no dim hint pixel, even at the tighter tolerance of
    // 10.
    EXPECT_FALSE(
        anyPixel(image, {scope.getCentreX() - 60, scope.getBottom() - 13, 120, 8}, Palette::dim(), 2.0f, 10));
}

TEST_F(SoundDisplayTest, ScopeRedrawsOnlyWhenItsTraceChanges)
{
    build(false, 536, 386);
    auto& scope = display->scope();
    // takeSnapshot reports true only when what it catches differs from the last trace, and that is
    // what triggers a redraw.
    EXPECT_TRUE(scope.takeSnapshot()); // laid out since the last one
    render(2048);
    EXPECT_FALSE(scope.takeSnapshot()) << "silence after silence";

    controller->setParam("vcaMode", 1);
    controller->noteOn(57, 1.0f);
    render(4096);
    EXPECT_TRUE(scope.takeSnapshot());
    EXPECT_FALSE(scope.takeSnapshot()) << "nothing rendered since";

    controller->noteOff(57);
    // Renders 192000 samples after the note off, so the release has died away and the trace is
    // flat again.
    render(4 * 48000);
    EXPECT_TRUE(scope.takeSnapshot()) << "back to silence";
    render(2048);
    EXPECT_FALSE(scope.takeSnapshot());
}

TEST_F(SoundDisplayTest, EchoRepeatsDimWhenTheDelayIsOff)
{
    build(false, 536, 386);
    controller->setParam("dlyLevel", 1.0);
    controller->setParam("dlyTime", 0.5);
    const auto echo = display->echoArea();
    // The first repeat bar's x: the spacing is 365/1600 of the area's width but no less than 6
    // points, bars start 2 in, and 1.5 more lands inside the bar. With the 160-wide echo area,
    // 365/1600 × 160 = 36.5, so firstRepeat is the area's x plus 40.
    const float firstRepeat =
        static_cast<float>(echo.getX() + std::max(6.0, 365.0 / 1600.0 * echo.getWidth()) + 2.0 + 1.5);
    controller->setParam("dlyOn", 1);
    auto image = paintToImage(*display, 2.0f);
    EXPECT_TRUE(
        nearColour(colourAt(image, firstRepeat, echo.getBottom() - 8.0f, 2.0f), Palette::accentSoft(), 20));
    // Turning the delay off keeps the repeat bar where it was but paints it in the dim colour.
    controller->setParam("dlyOn", 0);
    image = paintToImage(*display, 2.0f);
    EXPECT_TRUE(nearColour(colourAt(image, firstRepeat, echo.getBottom() - 8.0f, 2.0f), Palette::dim(), 20));
}

namespace
{
// The software renderer, counting the glyphs and the paths it is asked to draw.
class DrawCounter final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    using juce::LowLevelGraphicsSoftwareRenderer::LowLevelGraphicsSoftwareRenderer;
    // Counts the call, then passes it on to the software renderer, so the image is still drawn and
    // can be compared pixel by pixel.
    void drawGlyph(int number, const juce::AffineTransform& t) override
    {
        ++glyphs;
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph(number, t);
    }
    void fillPath(const juce::Path& path, const juce::AffineTransform& t) override
    {
        ++paths;
        juce::LowLevelGraphicsSoftwareRenderer::fillPath(path, t);
    }
    // Totals over every call made on this renderer since it was constructed.
    int glyphs = 0, paths = 0;
};
} // namespace

TEST_F(SoundDisplayTest, ARepaintAroundTheScopeDrawsNoPictureAndNoReadout)
{
    // At a scale the layer cache can't keep, each scope frame repaints the display in a ring a
    // pixel wide round the scope; that ring holds the frame and the scope's caption, no picture.
    const LayerCache::ScopedDirectDrawing direct;
    for (const bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "full");
        if (compact)
            build(true, 560, 120);
        else
            build(false, 536, 386);
        struct Drawn
        {
            int glyphs, paths;
        };
        // Paints only the display's own paint, not its children, through a counting renderer
        // clipped to clip. The Graphics context is closed before the counts are read.
        const auto draw = [&](juce::Rectangle<int> clip, juce::Image& image)
        {
            DrawCounter counter(image);
            {
                juce::Graphics g(counter);
                g.reduceClipRegion(clip);
                display->paint(g);
            }
            return Drawn{counter.glyphs, counter.paths};
        };
        const auto size = display->getLocalBounds();
        juce::Image all(juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        const auto whole = draw(size, all);
        EXPECT_GT(whole.glyphs, 0);
        // A whole repaint draws text and more than four paths, so a zero count in the ring is not
        // simply because nothing draws at all.
        EXPECT_GT(whole.paths, 4);
        // The scope's bounds grown by one pixel on every side; the clip covers this whole box, not
        // just its edge.
        const auto around = display->scope().getBounds().expanded(1);
        juce::Image ringOnly(juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        const auto ring = draw(around, ringOnly);
        // The compact scope's own caption sits right above it ("WAVE · LIVE": nine glyphs drawn).
        EXPECT_EQ(ring.glyphs, compact ? 9 : 0) << "no other caption, no readout";
        EXPECT_LE(ring.paths, compact ? 2 : 0) << "the full form's ring is clear of the rounded corners";
        // And the ring looks as it does in a whole repaint (but for a step of rounding).
        int differing = 0;
        // Compares only where the grown box lies inside the display; a pixel counts as differing
        // when it falls outside a tolerance of 1.
        for (int y = around.getY(); y < around.getBottom(); ++y)
            for (int x = around.getX(); x < around.getRight(); ++x)
                if (size.contains(x, y) && !nearColour(all.getPixelAt(x, y), ringOnly.getPixelAt(x, y), 1))
                    ++differing;
        EXPECT_EQ(differing, 0);
    }
}
