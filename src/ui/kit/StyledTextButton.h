#pragma once

#include <functional>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/kit/PanelButton.h"

namespace q51
{

// A small mark drawn as a path after the text.
enum class ButtonSymbol
{
    none,
    arrowDown, // ↓
};

// How a text button looks: one line of text on a rounded fill, an optional outline.
struct TextButtonStyle
{
    juce::Font font;
    juce::Colour text;
    juce::Colour fill;
    std::optional<juce::Colour> edge; // 1-pt outline inside the shape
    float radius = 4.0f;
    float padX = 10.0f;
    float padY = 7.0f;
    ButtonSymbol symbol = ButtonSymbol::none;
    float pressedTextAlpha = 1.0f; // the text's alpha while the button is held down
};

// The panel's text button, in the style it is given: its line of text (and mark) centred on a
// rounded fill, padded by the style. Presses are PanelButton's: a tap runs `action`. Main thread.
class StyledTextButton : public PanelButton
{
public:
    StyledTextButton(juce::String label, TextButtonStyle style, std::function<void()> action);

    const juce::String& getButtonText() const { return label_; }

    // The size that holds the text on one line with the padding around it, in whole points.
    int naturalWidth() const;
    int naturalHeight() const;
    void setToNaturalSize() { setSize(naturalWidth(), naturalHeight()); }
    juce::Point<float> idealSize() const override;
    // The width of the text and its mark alone. Framed narrower than its ideal, the button gives
    // up its side padding before its text: the text stays whole down to this width.
    float labelWidth() const;
    // Lets a row frame the button down to its text and `padX` at either side (its minimum size).
    void setLeastPadding(float padX) { leastPadX_ = padX; }
    juce::Point<float> minimumSize() const override;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    float symbolWidth() const;

    juce::String label_;
    TextButtonStyle style_;
    float leastPadX_ = -1.0f; // none: the button's minimum is its ideal
};

// One line's height of a font, rounded up to whole points.
int roundedLineHeight(const juce::Font& font);
// The width of `text` on one line, rounded up to whole points.
int roundedTextWidth(const juce::Font& font, const juce::String& text);

} // namespace q51
