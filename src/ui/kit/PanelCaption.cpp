/*
 * Font, measuring and drawing of captions share one place, so a width from width() matches what
 * draw() paints.
 */
#include "ui/kit/PanelCaption.h"

#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelText.h"

namespace q51
{

juce::Font PanelCaption::font()
{
    return withKerning(PanelFonts::condensed(10.0f, FontWeight::semibold), 0.5f);
}

float PanelCaption::width(const juce::String& text)
{
    return textLineWidth(font(), text);
}

void PanelCaption::draw(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> band)
{
    g.setColour(Palette::label());
    // Labels are drawn in the label colour, centred on the band's bottom edge. Text that is too
    // wide shrinks to minimumScale before it is cut.
    drawLine(g, text, font(), band, juce::Justification::centredBottom, minimumScale);
}

} // namespace q51
