#include "ui/kit/DarkButton.h"

#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PanelShapes.h"
#include "ui/support/PanelText.h"

namespace q51
{

namespace
{
juce::Font labelFont()
{
    return withKerning(PanelFonts::condensed(12.0f, FontWeight::semibold), 0.96f);
}
} // namespace

DarkButton::DarkButton(juce::String label, std::function<void()> action)
    : PanelButton(std::move(action)), label_(std::move(label))
{
}

juce::Point<float> DarkButton::idealSize() const
{
    return {textLineWidth(labelFont(), label_) + 20.0f, textLineHeight(labelFont()) + 14.0f};
}

void DarkButton::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto shape = roundedRect(bounds, 4.0f);
    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(shape);
    g.setColour(Palette::carbon());
    g.fillPath(shape);
    g.setColour(Palette::chipEdge());
    g.strokePath(shape, juce::PathStrokeType(1.0f));
    g.setColour(Palette::silver());
    drawLine(g, label_, labelFont(), bounds.reduced(10.0f, 7.0f), juce::Justification::centred);
}

} // namespace q51
