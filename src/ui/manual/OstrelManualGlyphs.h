#pragma once

#include <juce_graphics/juce_graphics.h>

// The few symbols the manual's pages draw, as strokes: a magnifying glass and a cross, sized to a
// box and drawn in one colour.
namespace q51::manualglyphs
{

void magnifier(juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, float stroke);
void cross(juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, float stroke);

} // namespace q51::manualglyphs
