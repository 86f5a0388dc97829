#include "ui/kit/OrangeButton.h"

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

OrangeButton::OrangeButton(juce::String label, std::function<void()> action)
    : PanelButton(std::move(action)), label_(std::move(label))
{
}

juce::Point<float> OrangeButton::idealSize() const
{
    return {textLineWidth(labelFont(), label_) + 22.0f, textLineHeight(labelFont()) + 14.0f};
}

void OrangeButton::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(Palette::accent());
    g.fillPath(roundedRect(bounds, 4.0f));
    g.setColour(Palette::litText());
    drawLine(g, label_, labelFont(), bounds.reduced(11.0f, 7.0f), juce::Justification::centred);
}

} // namespace q51
