/*
 * Draws a fader cap into a given frame: the shadow, then the gradient body and outline, then the
 * accent line on top.
 */
#include "ui/kit/SliderCap.h"

#include "ui/support/Palette.h"
#include "ui/support/PanelShapes.h"

namespace q51
{

void SliderCap::draw(juce::Graphics& g, juce::Rectangle<float> frame)
{
    const auto body = roundedRect(frame, 2.0f);
    // The shadow is drawn first, 3 pt below the body, so the body covers all but its lower fringe.
    drawShadow(g, body, juce::Colours::black.withAlpha(0.7f), 2.5f, {0.0f, 3.0f});

    juce::ColourGradient fill(Palette::capTop(), 0.0f, frame.getY(), Palette::capLow(), 0.0f,
                              frame.getBottom(), false);
    fill.addColour(0.5, Palette::capMid());
    g.setGradientFill(fill);
    g.fillPath(body);
    g.setColour(Palette::capEdge());
    g.strokePath(body, juce::PathStrokeType(1.0f));

    // The line is 3 pt short of each side, 2 pt high and centred 1.5 pt below the frame's centre.
    const auto line = juce::Rectangle<float>(frame.getWidth() - 6.0f, 2.0f)
                          .withCentre(frame.getCentre().translated(0.0f, 1.5f));
    g.setColour(Palette::accent());
    g.fillPath(roundedRect(line, 1.0f));
}

} // namespace q51
