#include "ui/kit/StyledTextButton.h"

#include <cmath>

namespace q51
{

int roundedLineHeight(const juce::Font& font)
{
    return static_cast<int>(std::ceil(font.getHeight()));
}

int roundedTextWidth(const juce::Font& font, const juce::String& text)
{
    return static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
}

StyledTextButton::StyledTextButton(const juce::String& label, TextButtonStyle style,
                                   std::function<void()> action)
    : juce::Button(label), style_(std::move(style)), action_(std::move(action))
{
    setToNaturalSize();
}

float StyledTextButton::symbolWidth() const
{
    if (style_.symbol == ButtonSymbol::none) return 0.0f;
    const float mark = style_.font.getHeight() * 0.55f;
    return getButtonText().isEmpty() ? mark : mark + style_.font.getHeight() * 0.3f;
}

int StyledTextButton::naturalWidth() const
{
    return roundedTextWidth(style_.font, getButtonText()) +
           static_cast<int>(std::ceil(symbolWidth() + 2.0f * style_.padX));
}

int StyledTextButton::naturalHeight() const
{
    return roundedLineHeight(style_.font) + static_cast<int>(std::ceil(2.0f * style_.padY));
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
    const auto ink = down ? style_.text.withMultipliedAlpha(0.6f) : style_.text;
    g.setColour(ink);
    g.setFont(style_.font);
    const float text = style_.font.getStringWidthFloat(getButtonText());
    const float whole = text + symbolWidth();
    auto line = bounds.withSizeKeepingCentre(whole, bounds.getHeight());
    g.drawText(getButtonText(), line.removeFromLeft(text), juce::Justification::centred, false);
    if (style_.symbol == ButtonSymbol::none) return;

    const float mark = style_.font.getHeight() * 0.55f;
    const auto box = line.removeFromRight(mark).withSizeKeepingCentre(mark, mark);
    juce::Path p;
    const float cx = box.getCentreX();
    p.startNewSubPath(cx, box.getY());
    p.lineTo(cx, box.getBottom());
    p.startNewSubPath(box.getX() + mark * 0.1f, box.getBottom() - mark * 0.4f);
    p.lineTo(cx, box.getBottom());
    p.lineTo(box.getRight() - mark * 0.1f, box.getBottom() - mark * 0.4f);
    g.strokePath(
        p, juce::PathStrokeType(mark * 0.16f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void StyledTextButton::clicked()
{
    if (action_) action_();
}

} // namespace q51
