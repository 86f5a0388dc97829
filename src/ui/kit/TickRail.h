#pragma once

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// The column of tick marks beside a fader: 11 ticks, 1 pt strokes of the tick colour from the
// rail's left to its right edge, the first on its top edge and the last on its bottom edge.
struct TickRail
{
    static constexpr float width = 5.0f;
    static constexpr int tickCount = 11;

    static void draw(juce::Graphics& g, juce::Rectangle<float> rail);
};

} // namespace q51
