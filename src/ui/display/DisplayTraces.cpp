/*
 * Draws the display's four pictures of the sound: scope, filter response, envelope shape and echo
 * bars. The geometry comes from traces, and these functions turn it into JUCE paths offset by the
 * area's origin. Scope painting is delegated to ScopePicture, then a silence hint is added when
 * the area has room for it. ScopeTrace ties that painting to a live ring. It holds a
 * vertical-blank attachment only while shown, skips frames by the clock, and keeps and repaints a
 * snapshot only when its measured shape differs from the one on screen.
 */
#include "ui/display/DisplayTraces.h"

#include "dsp/ScopeRing.h"
#include "ui/display/ScopePicture.h"
#include "ui/display/TraceGeometry.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelText.h"
#include "ui/support/ShownOnScreen.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace q51
{
namespace
{
// `y` is an offset from the area's top, not an absolute coordinate.
void horizontal(juce::Graphics& g, juce::Rectangle<float> area, float y, juce::Colour colour, float width)
{
    g.setColour(colour);
    g.drawLine(area.getX(), area.getY() + y, area.getRight(), area.getY() + y, width);
}

// Points are relative to the area, so each is shifted by `origin`. The first point starts the
// subpath, and an empty vector gives an empty path.
juce::Path curvePath(const std::vector<traces::Point>& points, juce::Point<float> origin)
{
    juce::Path path;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const juce::Point<float> p(origin.x + static_cast<float>(points[i].x),
                                   origin.y + static_cast<float>(points[i].y));
        if (i == 0)
            path.startNewSubPath(p);
        else
            path.lineTo(p);
    }
    return path;
}

} // namespace

namespace
{
juce::Font scopeHintFont()
{
    return withKerning(PanelFonts::mono(7.0f, FontWeight::semibold), 1.4f);
}
} // namespace

juce::Rectangle<float> scopeHintBox(juce::Rectangle<float> area)
{
    // Silence draws its line at mid-height with a 3-point glow.
    const float below = area.getY() + area.getHeight() / 2.0f + 2.5f;
    // The box ends 3 points above the area's bottom and is at most 12 points high. For example,
    // with top 0 and height 40: below = 22.5, height = min(12, 37 − 22.5) = 12, and y = max(22.5,
    // 25) = 25, so the box spans 25 to 37.
    const float lineHeight = scopeHintFont().getHeight();
    const auto box = juce::Rectangle<float>(area.getX(), below, area.getWidth(),
                                            std::min(12.0f, area.getBottom() - 3.0f - below));
    if (box.getHeight() < lineHeight) return {};
    // Moves the box down against the bottom margin when the space below the line is taller than
    // the box.
    return box.withY(std::max(below, area.getBottom() - 3.0f - box.getHeight()));
}

void paintScopeTrace(juce::Graphics& g, juce::Rectangle<float> area, std::span<const float> s, bool wide,
                     std::optional<juce::Colour> ground)
{
    ScopePicture::of(area, s, wide, ground).draw(g);
    const float w = area.getWidth();
    // The hint uses the picture's window and trigger start, so the peak it tests belongs to the
    // samples just drawn. It is painted after the picture so it sits on top.
    const int window = traces::scopeWindow(wide);
    const int start = traces::scopeTriggerStart(s, window);
    const auto hint = juceString(traces::scopeSilenceHint(traces::scopePeak(s, start, window), w));
    const auto hintBox = scopeHintBox(area);
    if (hint.isNotEmpty() && !hintBox.isEmpty())
    {
        g.setColour(Palette::dim());
        g.setFont(scopeHintFont());
        g.drawText(hint, hintBox, juce::Justification::centred, false);
    }
}

void paintFilterCurve(juce::Graphics& g, juce::Rectangle<float> area, double freq, double res, int hpf,
                      double env)
{
    // Restores the clip on return, since response curves can run outside the area.
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(area.getSmallestIntegerContainer());
    const double w = area.getWidth(), h = area.getHeight();
    horizontal(g, area, static_cast<float>(h / 3.0), Palette::slate().withAlpha(0.7f), 0.5f);

    const double fc = traces::filterCutoff(freq);
    const double q = traces::filterDamping(res);
    // The dashed curve is drawn first so the main curve's fill and stroke lie over it.
    if (traces::drawsEnvelopeCurve(env))
    {
        const auto dashed = curvePath(traces::responseCurve(traces::envelopeCorner(fc, env), q, hpf, w, h),
                                      area.getPosition());
        juce::Path dashes;
        const float pattern[] = {2.0f, 3.0f};
        juce::PathStrokeType(1.0f).createDashedStroke(dashes, dashed, pattern, 2);
        g.setColour(Palette::dim());
        g.fillPath(dashes);
    }

    const auto main = curvePath(traces::responseCurve(fc, q, hpf, w, h), area.getPosition());
    juce::Path fill(main);
    // Closes the curve down to the bottom-right, then the bottom-left corner, so the fill covers
    // everything beneath the response.
    fill.lineTo(area.getRight(), area.getBottom());
    fill.lineTo(area.getX(), area.getBottom());
    fill.closeSubPath();
    g.setColour(Palette::accent().withAlpha(0.1f));
    g.fillPath(fill);
    g.setColour(Palette::accentSoft());
    g.strokePath(main, juce::PathStrokeType(1.3f));
}

void paintEnvelopeShape(juce::Graphics& g, juce::Rectangle<float> area, double a, double d, double s,
                        double r)
{
    const auto c = traces::envelopeCorners(a, d, s, r, area.getWidth(), area.getHeight());
    const float x0 = area.getX(), y0 = area.getY();
    const auto at = [&](double x, double y)
    { return juce::Point<float>(x0 + static_cast<float>(x), y0 + static_cast<float>(y)); };
    juce::Path outline;
    // Starts 9 points in on the baseline and rises to a peak 4 points below the top. Each bend's
    // control point sits a quarter of the way across its segment at the target height, so the
    // curve turns early.
    outline.startNewSubPath(at(9.0, c.y0));
    outline.lineTo(at(c.x1, 4.0));
    outline.quadraticTo(at(c.x1 + 0.25 * (c.x2 - c.x1), c.ys), at(c.x2, c.ys));
    outline.lineTo(at(c.x3, c.ys));
    outline.quadraticTo(at(c.x3 + 0.25 * (c.x4 - c.x3), c.y0), at(c.x4, c.y0));

    juce::Path fill(outline);
    // Closing joins the release's end back to the start along the baseline.
    fill.closeSubPath();
    g.setColour(Palette::accent().withAlpha(0.1f));
    g.fillPath(fill);
    horizontal(g, area, static_cast<float>(c.y0), Palette::slate(), 0.5f);
    g.setColour(Palette::accentSoft());
    g.strokePath(outline, juce::PathStrokeType(1.3f));
}

void paintEchoTrace(juce::Graphics& g, juce::Rectangle<float> area, double time, double feedback,
                    double level, bool on)
{
    const float h = area.getHeight();
    horizontal(g, area, h - 4.0f, Palette::slate(), 0.5f);
    for (const auto& bar : traces::echoBars(time, feedback, level, area.getWidth(), h))
    {
        // The non-repeat bar uses the label colour. Repeats are accent when the delay is on and
        // dim when it is off.
        g.setColour(!bar.repeat ? Palette::label() : on ? Palette::accentSoft() : Palette::dim());
        g.fillRoundedRectangle(area.getX() + static_cast<float>(bar.x),
                               area.getY() + static_cast<float>(bar.y), static_cast<float>(bar.width),
                               static_cast<float>(bar.height), 1.5f);
    }
}

ScopeTrace::ScopeTrace(const ScopeRing& ring, bool wide, std::optional<juce::Colour> ground)
    : ring_(ring), wide_(wide), ground_(ground)
{
    setInterceptsMouseClicks(false, false);
    // Opaque only when it fills its bounds with `ground`.
    setOpaque(ground.has_value());
    // Taken at once so the first paint has samples.
    takeSnapshot();
}

ScopeTrace::~ScopeTrace() = default;

void ScopeTrace::setForm(bool wide, std::optional<juce::Colour> ground)
{
    // An unchanged form keeps the snapshot and skips the repaint.
    if (wide == wide_ && ground == ground_) return;
    wide_ = wide;
    ground_ = ground;
    setOpaque(ground.has_value());
    shown_ = {}; // the kept trace was measured for the other window
    takeSnapshot();
    repaint();
}

void ScopeTrace::followVisibility()
{
    const bool shown = shownOnScreen(*this);
    if (shown == running_) return;
    running_ = shown;
    // Assigning an empty attachment drops the frame callback, so no frames arrive while hidden.
    frames_ = shown ? juce::VBlankAttachment(this, [this] { onFrame(); }) : juce::VBlankAttachment();
}

void ScopeTrace::onFrame()
{
    // The display's frames come faster than the scope's (up to 100 a second where the display gives
    // no rate): the clock is the cheaper test.
    const double now = juce::Time::getMillisecondCounterHiRes();
    // At 30 frames a second, frames less than about 33.3 ms after the last kept one are skipped.
    if (now - lastFrameMs_ < 1000.0 / framesPerSecond) return;
    if (!shownOnScreen(*this)) return; // the watcher detaches it
    lastFrameMs_ = now;
    if (takeSnapshot()) repaint();
}

ScopeTrace::Shape ScopeTrace::shapeOf(std::span<const float> s) const
{
    Shape shape;
    const int window = traces::scopeWindow(wide_);
    const int start = traces::scopeTriggerStart(s, window);
    const double h = getHeight();
    // Keeping the height makes a resize alter the shape and force a redraw.
    shape.height = getHeight();
    // The count may fall short of the window when the trigger starts late in the samples.
    shape.count = std::min(window, static_cast<int>(s.size()) - start);
    for (int j = 0; j < shape.count; ++j)
        shape.heights[static_cast<std::size_t>(j)] = static_cast<std::int16_t>(
            std::lround(traces::scopeY(s[static_cast<std::size_t>(start + j)], h) * 8.0));
    shape.hint = !traces::scopeSilenceHint(traces::scopePeak(s, start, window), getWidth()).empty();
    return shape;
}

bool ScopeTrace::takeSnapshot()
{
    ring_.snapshot(fresh_);
    auto shape = shapeOf(fresh_);
    if (shape == shown_) return false;
    // `fresh_` is copied to `samples_` only when its shape is new, so paint always draws the last
    // kept snapshot.
    samples_ = fresh_;
    shown_ = shape;
    return true;
}

void ScopeTrace::paint(juce::Graphics& g)
{
    paintScopeTrace(g, getLocalBounds().toFloat(), samples_, wide_, ground_);
}

} // namespace q51
