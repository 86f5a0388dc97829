/*
 * Draws and drives a stepped fader whose cap glides to the step read from value(). Painting goes
 * through two layer caches: one keyed by the Frame of caption, slot and numerals, the other by the
 * cap's rectangle. A press inside the track starts a drag that keeps the finger's fraction and
 * calls pick on each change of step. Release clears that fraction and snaps the cap to the step
 * value() now returns.
 */
#include "ui/frontpanel/JunoStepFader.h"
#include "ui/support/PanelGestures.h"

#include "ui/support/FrontPanelPaint.h"
#include "ui/support/JunoWidgetMaths.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/ShownOnScreen.h"

#include <bit>

namespace q51
{
namespace
{
juce::Font captionFont()
{
    // Shared by captionHeight, faceSize and paintFrame, so the height the face measures and the
    // caption it draws agree.
    return withKerning(PanelFonts::condensed(9.0f, FontWeight::semibold), 0.45f);
}
// The numerals' box is centred 20 points right of the track's centre. At 30 points wide it spans
// centre+5 to centre+35, past the 34-point track's right edge at centre+17.
constexpr float numeralShift = 20.0f; // the step numbers stand right of the slot
constexpr float numeralWidth = 30.0f;
} // namespace

// steps is clamped to at least 1, so paintFrame's per-step share never divides by zero.
JunoStepFader::JunoStepFader(juce::String label, int steps, float trackHeight, std::function<int()> value,
                             std::function<void(int)> pick)
    : label_(std::move(label)), steps_(std::max(steps, 1)), trackHeight_(trackHeight),
      value_(std::move(value)), pick_(std::move(pick)), cap_([this] { repaint(); })
{
    // The numerals reach past the face on the right.
    setBleed(juce::BorderSize<int>(4, 4, 4, 24));
}

float JunoStepFader::captionHeight() const
{
    return captionFont().getHeight();
}

// Width is the wider of the track and the caption text. Height stacks caption, gap and track: a
// 100-point track under a 10-point caption gives 113.
juce::Point<float> JunoStepFader::faceSize() const
{
    return {std::max(trackWidth, frontPaint::textWidth(captionFont(), label_)),
            captionHeight() + captionGap + trackHeight_};
}

juce::Rectangle<float> JunoStepFader::track() const
{
    const auto f = face();
    return {f.getCentreX() - trackWidth / 2.0f, f.getY() + captionHeight() + captionGap, trackWidth,
            trackHeight_};
}

// While a drag is live, the ease is snapped to the finger's offset, so the cap sits under the
// finger and no old glide is left. Otherwise the cap eases toward the offset of the step shown.
float JunoStepFader::capOffset(const JunoStepFaderShown& shown)
{
    if (dragFraction_)
    {
        cap_.snap(junoMaths::stepCapOffset(trackHeight_, *dragFraction_));
        return static_cast<float>(junoMaths::stepCapOffset(trackHeight_, *dragFraction_));
    }
    const double target =
        junoMaths::stepCapOffset(trackHeight_, junoMaths::fractionOfStep(shown.step, steps_));
    return static_cast<float>(cap_.follow(target, shownOnScreen(*this)));
}

void JunoStepFader::paint(juce::Graphics& g)
{
    const auto t = track();
    frameLayer_.draw(g, getLocalBounds(), Frame{face(), t, label_, captionHeight(), steps_}, paintFrame);

    const juce::Rectangle<float> cap(t.getCentreX() - 13.0f, t.getY() + capOffset(shown()), 26.0f, 14.0f);
    // The cap with its shadow, which reaches two points out and four below.
    capLayer_.draw(g, cap.expanded(4.0f).withTrimmedBottom(-2.0f).getSmallestIntegerContainer(), cap,
                   paintCap);
}

void JunoStepFader::paintFrame(juce::Graphics& g, const Frame& frame)
{
    const auto f = frame.face;
    g.setColour(Palette::label());
    frontPaint::fittedText(g, frame.label, captionFont(), f.withHeight(frame.captionHeight),
                           juce::Justification::centred);

    const auto t = frame.track;
    const int steps = frame.steps;
    const juce::Rectangle<float> slot(t.getCentreX() - 2.5f, t.getY() + 4.0f, 5.0f, t.getHeight() - 8.0f);
    const auto slotShape = frontPaint::rounded(slot, 2.0f);
    frontPaint::shadow(g, slotShape, juce::Colours::black, 1.0f);
    g.setColour(Palette::track());
    g.fillPath(slotShape);

    g.setColour(Palette::dim());
    g.setFont(PanelFonts::condensed(8.0f, FontWeight::semibold));
    // Each step gets an equal band of the track, and the numerals count down from the top. With 3
    // steps on a 90-point track, the labels 2, 1 and 0 sit at 0, 30 and 60 points.
    const float share = t.getHeight() / static_cast<float>(steps);
    const float numeralX = t.getCentreX() + numeralShift - numeralWidth / 2.0f;
    for (int i = 0; i < steps; ++i)
        g.drawText(juce::String(steps - 1 - i),
                   juce::Rectangle<float>(numeralX, t.getY() + share * i, numeralWidth, share),
                   juce::Justification::centred, false);
}

void JunoStepFader::paintCap(juce::Graphics& g, const juce::Rectangle<float>& cap)
{
    const auto capShape = frontPaint::rounded(cap, 2.0f);
    frontPaint::shadow(g, capShape, juce::Colours::black.withAlpha(0.7f), 2.0f, {0.0f, 2.0f});
    frontPaint::fillVertical(g, capShape, cap, {Palette::capTop(), Palette::capMid(), Palette::capLow()});
    g.setColour(Palette::capEdge());
    g.strokePath(capShape, juce::PathStrokeType(1.0f));
    g.setColour(Palette::accent());
    g.fillRoundedRectangle(cap.getX() + 3.0f, cap.getCentreY() - 1.0f + 1.0f, cap.getWidth() - 6.0f, 2.0f,
                           1.0f);
}

// Turns the finger's height within the track into a fraction and keeps it for capOffset. The step
// it falls on is reported only when it differs from value(), so a drag within one step sends no
// repeated picks.
void JunoStepFader::dragAt(float y)
{
    const double f = junoMaths::stepFractionAt(y - track().getY(), trackHeight_);
    dragFraction_ = f;
    repaint();
    const int step = junoMaths::stepForFraction(f, steps_);
    // A missing value function counts as step 0, as in shown().
    if (step != (value_ ? value_() : 0) && pick_) pick_(step);
}

void JunoStepFader::mouseDown(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // Only a press inside the track starts a drag. A press on the caption or numerals moves
    // nothing until the next press.
    dragging_ = track().contains(e.position);
    if (dragging_) dragAt(e.position.y);
}

void JunoStepFader::mouseDrag(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    if (dragging_) dragAt(e.position.y);
}

void JunoStepFader::mouseUp(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    dragging_ = false;
    // Dropping the fraction hands capOffset back to the step shown.
    dragFraction_.reset();
    // The cap snaps back to its step at once; only a change of the step glides.
    cap_.snap(
        junoMaths::stepCapOffset(trackHeight_, junoMaths::fractionOfStep(value_ ? value_() : 0, steps_)));
    repaint();
}

} // namespace q51
