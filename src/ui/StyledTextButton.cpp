/*
 * Draws a text button from a TextButtonStyle: a rounded fill, an optional one-pixel edge, and
 * centred text that dims while pressed. The button is sized to its text plus padding, and a click
 * runs the stored action if one was given.
 */
#include "ui/StyledTextButton.h"

#include <cmath>

namespace q51
{

int lineHeight(const juce::Font& font)
{
    // Heights and widths round up, so a fractional measure never leaves the text a pixel short.
    return static_cast<int>(std::ceil(font.getHeight()));
}

int textWidth(const juce::Font& font, const juce::String& text)
{
    return static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
}

StyledTextButton::StyledTextButton(const juce::String& label, TextButtonStyle style,
                                   std::function<void()> action)
    : juce::Button(label), style_(std::move(style)), action_(std::move(action))
{
    setToNaturalSize();
}

int StyledTextButton::naturalWidth() const
{
    // For example, a label 40.2 wide with padX 10 gives 41 + 20 = 61.
    return textWidth(style_.font, getButtonText()) + static_cast<int>(std::ceil(2.0f * style_.padX));
}

int StyledTextButton::naturalHeight() const
{
    return lineHeight(style_.font) + static_cast<int>(std::ceil(2.0f * style_.padY));
}

void StyledTextButton::paintButton(juce::Graphics& g, bool, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(style_.fill);
    g.fillRoundedRectangle(bounds, style_.radius);
    if (style_.edge)
    {
        g.setColour(*style_.edge);
        g.drawRoundedRectangle(bounds.reduced(0.5f), style_.radius, 1.0f);
    }
    // While the button is held down, the text drops to 60% of its alpha.
    g.setColour(down ? style_.text.withMultipliedAlpha(0.6f) : style_.text);
    g.setFont(style_.font);
    // Padding is taken off the sides only, since the text is centred vertically; false turns off
    // the ellipsis when the text is too wide.
    g.drawText(getButtonText(), bounds.reduced(style_.padX, 0.0f), juce::Justification::centred, false);
}

void StyledTextButton::clicked()
{
    if (action_) action_();
}

} // namespace q51
