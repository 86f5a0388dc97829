/*
 * Draws stroke glyphs inside the largest square centred in the given box, stroking one path with
 * rounded joins and caps in a single colour.
 */
#include "ui/manual/OstrelManualGlyphs.h"

namespace q51::manualglyphs
{

void magnifier(juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, float stroke)
{
    const float s = std::min(box.getWidth(), box.getHeight());
    const auto area = box.withSizeKeepingCentre(s, s);
    // The ring's radius is a third of the square. Offsetting the centre by half a stroke puts the
    // ring's outer edge on the square's top and left sides.
    const float r = s * 0.33f;
    const auto centre = area.getTopLeft() + juce::Point<float>(r + stroke / 2.0f, r + stroke / 2.0f);
    juce::Path p;
    p.addEllipse(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    // 0.7071 is about 1/√2, so the handle starts on the ring at 45 degrees toward the
    // bottom-right.
    const float d = r * 0.7071f;
    p.startNewSubPath(centre.x + d, centre.y + d);
    // The handle ends half a stroke in from the corner, so its rounded cap stays inside the
    // square.
    p.lineTo(area.getRight() - stroke / 2.0f, area.getBottom() - stroke / 2.0f);
    g.setColour(colour);
    g.strokePath(p,
                 juce::PathStrokeType(stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void cross(juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, float stroke)
{
    const float s = std::min(box.getWidth(), box.getHeight());
    // Inset by half the stroke, so the line caps stay inside the square.
    const auto a = box.withSizeKeepingCentre(s, s).reduced(stroke / 2.0f);
    juce::Path p;
    p.startNewSubPath(a.getTopLeft());
    p.lineTo(a.getBottomRight());
    p.startNewSubPath(a.getTopRight());
    p.lineTo(a.getBottomLeft());
    g.setColour(colour);
    g.strokePath(p,
                 juce::PathStrokeType(stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

} // namespace q51::manualglyphs
