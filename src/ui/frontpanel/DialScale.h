#pragma once

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// The printed scale around a dial: eleven ticks over 270 degrees with the numerals 0, 5 and 10
// standing 5 pt outside the radius (the caller leaves room for them). Fills `area`.
void paintDialScale(juce::Graphics& g, juce::Rectangle<float> area);

// How far the numerals reach beyond the scale's area: the room a caption above it leaves.
float dialNumeralReach();

} // namespace q51
