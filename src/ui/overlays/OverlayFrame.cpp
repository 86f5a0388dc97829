/*
 * Paints the overlay card's fill and edge, then calls paintContent so subclass content lands on
 * top.
 */
#include "ui/overlays/OverlayFrame.h"

#include "ui/support/FixedColours.h"
#include "ui/support/Palette.h"

namespace q51
{

juce::Colour OverlayFrame::edge()
{
    return FixedColours::overlayFrameEdge();
}

void OverlayFrame::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(Palette::sectionFill());
    g.fillRoundedRectangle(bounds, cornerRadius);
    g.setColour(edge());
    // Inset half a point so the 1 pt stroke lies wholly inside the bounds.
    g.drawRoundedRectangle(bounds.reduced(0.5f), cornerRadius, 1.0f);
    paintContent(g);
}

} // namespace q51
