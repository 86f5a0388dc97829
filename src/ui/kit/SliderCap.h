#pragma once

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// A fader's cap: a rounded body in the cap gradient with a dark outline and a soft drop shadow,
// and an accent line just below its middle. Draws into the frame it is given.
struct SliderCap
{
    static void draw(juce::Graphics& g, juce::Rectangle<float> frame);
};

} // namespace q51
