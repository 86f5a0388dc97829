#pragma once

#include <functional>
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

// Measures one line, as textLineWidth does.
using LineMeasure = std::function<float(const juce::Font&, const juce::String&)>;

// Fits one line into `width`: at full size when it fits; else shrunk uniformly (kerning with it)
// just enough, but not below `minimumScale` of the size; at that size, cut at the end with "…":
// the longest cut of whole characters that fits. A width too small even for "…" gives an empty
// line. A text far too wide is never measured whole, and the cut is searched for from its start,
// so a text of any length takes O(log n) measurements, none much longer than what fits. `measure`
// is for tests; the first overload measures with textLineWidth.
FittedLine fitLine(const juce::String& text, const juce::Font& font, float width, float minimumScale = 1.0f);
FittedLine fitLine(const juce::String& text, const juce::Font& font, float width, float minimumScale,
                   const LineMeasure& measure);

// Draws one line fitted into `area` (see fitLine), placed by `justification`; vertically the line's
// ascent-plus-descent box is placed in the area the same way.
void drawLine(juce::Graphics& g, const juce::String& text, const juce::Font& font,
              juce::Rectangle<float> area, juce::Justification justification, float minimumScale = 1.0f);

} // namespace q51
