/*
 * Strokes evenly spaced horizontal ticks across a rail: tick i sits at top + i × height / 10, so a
 * 50-pt rail gets a tick every 5 pt.
 */
#include "ui/kit/TickRail.h"

#include "ui/support/Palette.h"

namespace q51
{

void TickRail::draw(juce::Graphics& g, juce::Rectangle<float> rail)
{
    juce::Path ticks;
    for (int i = 0; i < tickCount; ++i)
    {
        const float y =
            rail.getY() + static_cast<float>(i) * rail.getHeight() / static_cast<float>(tickCount - 1);
        ticks.startNewSubPath(rail.getX(), y);
        ticks.lineTo(rail.getRight(), y);
    }
    g.setColour(Palette::tick());
    // Butt caps end each stroke exactly at the rail's edges.
    g.strokePath(ticks,
                 juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace q51
