/*
 * Sizes and draws a text button from its TextButtonStyle, with presses handled by PanelButton. The
 * label plus an optional mark gives the whole-point natural size, the float ideal size, and a
 * minimum that keeps the label whole. paint() lets the side padding shrink before the text does.
 */
#include "ui/kit/StyledTextButton.h"

#include <cmath>

#include "ui/support/PanelShapes.h"
#include "ui/support/PanelText.h"

namespace q51
{

int roundedLineHeight(const juce::Font& font)
{
    // Rounded up, so a whole-point size never cuts off the last fraction of the line.
    return static_cast<int>(std::ceil(font.getHeight()));
}

int roundedTextWidth(const juce::Font& font, const juce::String& text)
{
    return static_cast<int>(std::ceil(font.getStringWidthFloat(text)));
}

StyledTextButton::StyledTextButton(juce::String label, TextButtonStyle style, std::function<void()> action)
    : PanelButton(std::move(action)), label_(std::move(label)), style_(std::move(style))
{
    setToNaturalSize();
}

float StyledTextButton::symbolWidth() const
{
    if (style_.symbol == ButtonSymbol::none) return 0.0f;
    // The mark is 0.55 of the font height, plus a gap of 0.3 before it when there is text: a 20 pt
    // font gives 11, or 17 with text.
    const float mark = style_.font.getHeight() * 0.55f;
    return label_.isEmpty() ? mark : mark + style_.font.getHeight() * 0.3f;
}

int StyledTextButton::naturalWidth() const
{
    // The text width and the symbol plus padding are each rounded up separately, so the total can
    // be up to one point more than the rounded float sum.
    return roundedTextWidth(style_.font, label_) +
           static_cast<int>(std::ceil(symbolWidth() + 2.0f * style_.padX));
}

int StyledTextButton::naturalHeight() const
{
    return roundedLineHeight(style_.font) + static_cast<int>(std::ceil(2.0f * style_.padY));
}

float StyledTextButton::labelWidth() const
{
    return textLineWidth(style_.font, label_) + symbolWidth();
}

juce::Point<float> StyledTextButton::minimumSize() const
{
    // A negative least padding means none was set, so the minimum is the ideal size.
    if (leastPadX_ < 0.0f) return idealSize();
    return {std::ceil(labelWidth()) + 2.0f * leastPadX_, idealSize().y};
}

juce::Point<float> StyledTextButton::idealSize() const
{
    return {textLineWidth(style_.font, label_) + symbolWidth() + 2.0f * style_.padX,
            textLineHeight(style_.font) + 2.0f * style_.padY};
}

void StyledTextButton::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto shape = roundedRect(bounds, style_.radius);
    juce::Graphics::ScopedSaveState saved(g);
    g.setColour(style_.fill);
    if (style_.edge)
    {
        // Stroked on the shape and clipped to it: the outline lies inside.
        g.reduceClipRegion(shape);
        g.fillPath(shape);
        g.setColour(*style_.edge);
        g.strokePath(shape, juce::PathStrokeType(1.0f));
    }
    else
        g.fillPath(shape);

    g.setColour(isDown() ? style_.text.withMultipliedAlpha(style_.pressedTextAlpha) : style_.text);
    // The side padding shrinks first when the button is narrower than its ideal. For example,
    // width 60, label 50 and padX 10 give (60 − 50) / 2 = 5, and 0 once the label no longer fits.
    const float padX = juce::jlimit(0.0f, style_.padX, (bounds.getWidth() - labelWidth()) / 2.0f);
    const auto area = bounds.reduced(padX, style_.padY);
    if (style_.symbol == ButtonSymbol::none)
    {
        drawLine(g, label_, style_.font, area, juce::Justification::centred);
        return;
    }
    // Text and mark centred together.
    const float text = textLineWidth(style_.font, label_);
    // A box exactly as wide as the text plus the mark, centred in the area; the text is cut from
    // its left end and the mark from its right.
    auto line = area.withSizeKeepingCentre(text + symbolWidth(), area.getHeight());
    drawLine(g, label_, style_.font, line.removeFromLeft(text), juce::Justification::centred);

    const float mark = style_.font.getHeight() * 0.55f;
    // The mark sits in a square, as high as it is wide, at the right end of the line.
    const auto box = line.removeFromRight(mark).withSizeKeepingCentre(mark, mark);
    juce::Path p;
    const float cx = box.getCentreX();
    // A down arrow: a vertical stem, then a head from 10% inside each side at 40% above the
    // bottom, meeting at the bottom centre.
    p.startNewSubPath(cx, box.getY());
    p.lineTo(cx, box.getBottom());
    p.startNewSubPath(box.getX() + mark * 0.1f, box.getBottom() - mark * 0.4f);
    p.lineTo(cx, box.getBottom());
    p.lineTo(box.getRight() - mark * 0.1f, box.getBottom() - mark * 0.4f);
    g.strokePath(
        p, juce::PathStrokeType(mark * 0.16f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

void StyledTextButton::mouseDown(const juce::MouseEvent& e)
{
    PanelButton::mouseDown(e);
    // A repaint is only needed when the held-down text alpha differs from the normal one.
    if (style_.pressedTextAlpha != 1.0f) repaint();
}

void StyledTextButton::mouseUp(const juce::MouseEvent& e)
{
    PanelButton::mouseUp(e);
    if (style_.pressedTextAlpha != 1.0f) repaint();
}

} // namespace q51
