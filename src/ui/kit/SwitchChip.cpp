/*
 * Measures and draws the chips of switch controls from a SwitchDef: its label and option names, a
 * shared font, a chip height and a width floored at a minimum. draw() paints one chip, lit or not.
 */
#include "ui/kit/SwitchChip.h"

#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelShapes.h"
#include "ui/support/PanelText.h"

namespace q51
{

namespace
{
} // namespace

juce::String SwitchChip::label(const SwitchDef& def)
{
    return juceString(def.label);
}

juce::StringArray SwitchChip::options(const SwitchDef& def)
{
    juce::StringArray names;
    for (auto option : def.options)
        names.add(juceString(option));
    return names;
}

juce::Font SwitchChip::font()
{
    return withKerning(PanelFonts::condensed(10.0f, FontWeight::semibold), 0.6f);
}

float SwitchChip::height()
{
    // The 10 pt of height gives 5 above and 5 below the text, matching the 5 pt that draw() takes
    // off the top and bottom.
    return textLineHeight(font()) + 10.0f;
}

float SwitchChip::width(const juce::String& text, float minWidth)
{
    // A chip is never narrower than `minWidth`, and it widens to fit a longer name.
    return juce::jmax(minWidth, textLineWidth(font(), text));
}

void SwitchChip::draw(juce::Graphics& g, juce::Rectangle<float> chip, const juce::String& text, bool lit)
{
    const auto shape = roundedRect(chip, 3.0f);
    juce::Graphics::ScopedSaveState clip(g);
    // Clipping to the shape keeps only the inner half of the 1 pt edge stroke.
    g.reduceClipRegion(shape);
    g.setColour(lit ? Palette::accent() : Palette::chipFill());
    g.fillPath(shape);
    g.setColour(Palette::chipEdge());
    g.strokePath(shape, juce::PathStrokeType(1.0f));
    // Lit chips use the lit text colour on the accent fill; others use the label colour.
    g.setColour(lit ? Palette::litText() : Palette::label());
    drawLine(g, text, font(), chip.reduced(0.0f, 5.0f), juce::Justification::centred);
}

} // namespace q51
