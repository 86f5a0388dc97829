/*
 * Draws one line of panel text from a getter in a fixed Style, through a layer cache that receives
 * the face, the text and the style. The size is settled at construction: either the fixed size
 * given or the width of sizingText by the font's height. A readout whose text changes therefore
 * never changes the layout.
 */
#include "ui/frontpanel/JunoLabel.h"

#include "ui/support/FrontPanelPaint.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{

JunoLabel::JunoLabel(std::function<juce::String()> text, Style style, juce::String sizingText,
                     std::optional<juce::Point<float>> fixedSize)
    : text_(std::move(text)), style_(std::move(style))
{
    // Labels take no presses, so clicks reach what lies beneath them.
    setInterceptsMouseClicks(false, false);
    // A fixed size wins, and sizingText is used only without one.
    size_ = fixedSize.value_or(
        juce::Point<float>(frontPaint::textWidth(style_.font, sizingText), style_.font.getHeight()));
}

JunoLabel::JunoLabel(juce::String text, Style style, std::optional<juce::Point<float>> fixedSize)
    : JunoLabel([text] { return text; }, std::move(style), text, fixedSize)
{
}

JunoLabel::Style JunoLabel::smallCaption()
{
    // A minScale of 1 means the caption is never shrunk to fit.
    return {withKerning(PanelFonts::condensed(8.0f, FontWeight::semibold), 0.48f), Palette::label(),
            juce::Justification::centred, 1.0f};
}

void JunoLabel::paint(juce::Graphics& g)
{
    look_.draw(g, getLocalBounds(), Look{face(), shown().text, style_},
               [](juce::Graphics& layer, const Look& look)
               {
                   layer.setColour(look.style.colour);
                   // A little room either side, so that a readout a hair wider than its sizing
                   // text still shows.
                   frontPaint::fittedText(layer, look.text, look.style.font, look.face.expanded(2.0f, 0.0f),
                                          look.style.justification, look.style.minScale);
               });
}

} // namespace q51
