/*
 * Draws a small rotary knob and turns vertical drags into values through the Binding. paint()
 * passes a Look (disc, size, value) and the static painter to the layer cache. Drag state lives in
 * dragStart_: the first dragChanged() pins it, and dragEnded() clears it. mouseDown, mouseDrag and
 * mouseUp therefore bracket one gesture. A double tap writes the home value after the drag ends.
 */
#include "ui/kit/MiniKnob.h"
#include "ui/support/PanelGestures.h"

#include "ui/support/FixedColours.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelReadout.h"
#include "ui/support/PanelShapes.h"

namespace q51
{

MiniKnob::MiniKnob(Binding value, float size, std::optional<double> home)
    : value_(std::move(value)), size_(size), home_(home)
{
}

float MiniKnob::pointerAngle(double value)
{
    // The value is clamped, then mapped across 270°: 0 gives −135, 0.5 gives 0 and 1 gives +135.
    return static_cast<float>(unitClamped(value) * 270.0 - 135.0);
}

juce::Rectangle<float> MiniKnob::disc() const
{
    // The disc is always a size_ square centred in the bounds, whatever the component's size.
    return juce::Rectangle<float>(size_, size_).withCentre(getLocalBounds().toFloat().getCentre());
}

MiniKnobShown MiniKnob::shown() const
{
    // Without a getter, the knob shows 0.
    return {value_.get ? value_.get() : 0.0};
}

void MiniKnob::paint(juce::Graphics& g)
{
    look_.draw(g, getLocalBounds(), Look{disc(), size_, shown().value}, paintKnob);
}

void MiniKnob::paintKnob(juce::Graphics& g, const Look& look)
{
    const auto d = look.disc;
    const float size = look.size;
    const juce::Colour& light = FixedColours::miniKnobLight();
    const juce::Colour& shade = FixedColours::miniKnobShade();
    // The highlight's focus sits up and to the left of the disc's centre; the radial gradient
    // fades to shade over 0.7 × size.
    const juce::Point<float> focus{d.getX() + 0.4f * size, d.getY() + 0.35f * size};
    const float outer = 0.7f * size;
    juce::ColourGradient fill(light, focus, shade, focus.translated(outer, 0.0f), true);
    // This stop holds the light colour for the first point of the radius. It is skipped when the
    // radius is 1 pt or less, because the stop would then fall at or past the end.
    if (outer > 1.0f) fill.addColour(1.0 / outer, light);
    g.setGradientFill(fill);
    g.fillEllipse(d);
    g.setColour(Palette::chipEdge());
    g.drawEllipse(d, 1.0f);

    const auto centre = d.getCentre();
    // The pointer is 2 pt wide and 0.3 × size long, centred 0.24 × size above the disc's centre.
    // It is then rotated about that centre.
    const auto pointer =
        juce::Rectangle<float>(2.0f, 0.3f * size).withCentre(centre.translated(0.0f, -0.24f * size));
    g.setColour(Palette::bright());
    g.fillPath(roundedRect(pointer, 1.0f),
               juce::AffineTransform::rotation(juce::degreesToRadians(pointerAngle(look.value)), centre.x,
                                               centre.y));
}

bool MiniKnob::hitTest(int x, int y)
{
    const auto d = disc();
    // The pixel's centre (+0.5) is tested against the disc's radius, so corner taps outside the
    // circle miss.
    return d.getCentre().getDistanceFrom({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}) <=
           d.getWidth() * 0.5f;
}

void MiniKnob::dragChanged(float dy)
{
    const double current = value_.get ? value_.get() : 0.0;
    // The value at the first call of a gesture becomes the fixed base for every later call.
    if (!dragStart_) dragStart_ = current;
    const double start = dragStart_.value_or(current);
    // Positive dy means downward, so dragging up raises the value. For example, a start of 0.2
    // with dy −70 gives 0.2 + 70/140 = 0.7.
    if (value_.set) value_.set(unitClamped(start - static_cast<double>(dy) / dragRange));
}

void MiniKnob::dragEnded()
{
    // Clearing the start lets the next gesture begin from the value as it is then.
    dragStart_.reset();
}

void MiniKnob::doubleTap()
{
    // Without a home value or a setter, a double tap does nothing.
    if (home_ && value_.set) value_.set(*home_);
}

void MiniKnob::mouseDown(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // The drag begins on touch: it writes the current value, clamped, once.
    dragChanged(0.0f);
}

void MiniKnob::mouseDrag(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    dragChanged(e.position.y - e.mouseDownPosition.y);
}

void MiniKnob::mouseUp(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    dragEnded();
    // The drag ends first, so the home value is the last thing written.
    if (e.getNumberOfClicks() == 2) doubleTap();
}

} // namespace q51
