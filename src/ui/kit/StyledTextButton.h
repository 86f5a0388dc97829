#pragma once

#include <functional>
#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// A small mark drawn as a path after the text.
enum class ButtonSymbol
{
    none,
    arrowDown, // ↓
};

// How a plain-style text button looks: one line of text on a rounded fill, an optional outline.
struct TextButtonStyle
{
    juce::Font font;
    juce::Colour text;
    juce::Colour fill;
    std::optional<juce::Colour> edge; // 1-pt outline
    float radius = 4.0f;
    float padX = 10.0f;
    float padY = 7.0f;
    ButtonSymbol symbol = ButtonSymbol::none;
};

// A text button drawn in the panel's own style rather than the look-and-feel's. A click runs
// `action`. Main thread.
class StyledTextButton : public juce::Button
{
public:
    StyledTextButton(const juce::String& label, TextButtonStyle style, std::function<void()> action);

    // The size that holds the text on one line with the padding around it.
    int naturalWidth() const;
    int naturalHeight() const;
    void setToNaturalSize() { setSize(naturalWidth(), naturalHeight()); }

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void clicked() override;

private:
    float symbolWidth() const;

    TextButtonStyle style_;
    std::function<void()> action_;
};

// One line's height of a font, rounded up to whole points.
int roundedLineHeight(const juce::Font& font);
// The width of `text` on one line, rounded up to whole points.
int roundedTextWidth(const juce::Font& font, const juce::String& text);

} // namespace q51
