#pragma once

#include <string_view>

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// The model's UTF-8 text as a JUCE string.
inline juce::String juceString(std::string_view text)
{
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

// One line of panel text as it will be drawn: the text (perhaps cut short with an ellipsis) and
// the font it is drawn in (perhaps shrunk).
struct FittedLine
{
    juce::String text;
    juce::Font font;
    float width = 0.0f;
};

// The width of one line in `font` (its extra kerning included, after every character).
float textLineWidth(const juce::Font& font, const juce::String& text);

// The height of one line: the face's ascent plus descent at the font's size.
float textLineHeight(const juce::Font& font);

// Fits one line into `width`: at full size when it fits; else shrunk uniformly (kerning with it)
// just enough, but not below `minimumScale` of the size; at that size, cut at the end with "…"
// until it fits. A width too small even for "…" gives an empty line.
FittedLine fitLine(const juce::String& text, const juce::Font& font, float width, float minimumScale = 1.0f);

// Draws one line fitted into `area` (see fitLine), placed by `justification`; vertically the line's
// ascent-plus-descent box is placed in the area the same way.
void drawLine(juce::Graphics& g, const juce::String& text, const juce::Font& font,
              juce::Rectangle<float> area, juce::Justification justification, float minimumScale = 1.0f);

} // namespace q51
