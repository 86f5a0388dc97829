#include "ui/support/PanelText.h"

#include <cmath>

namespace q51
{

namespace
{
const juce::String ellipsis = juce::String::charToString(0x2026);
} // namespace

float textLineWidth(const juce::Font& font, const juce::String& text)
{
    return text.isEmpty() ? 0.0f : font.getStringWidthFloat(text);
}

float textLineHeight(const juce::Font& font)
{
    return font.getAscent() + font.getDescent();
}

FittedLine fitLine(const juce::String& text, const juce::Font& font, float width, float minimumScale)
{
    if (!std::isfinite(width) || width < 0.0f) width = 0.0f;
    const float full = textLineWidth(font, text);
    if (full <= width) return {text, font, full};

    // Shrink uniformly, size and kerning alike (the kerning factor is relative to the height).
    const float floor = juce::jlimit(0.01f, 1.0f, std::isfinite(minimumScale) ? minimumScale : 1.0f);
    const float needed = full > 0.0f ? width / full : 1.0f;
    const float scale = juce::jmax(floor, needed);
    auto shrunk = font.withHeight(font.getHeight() * scale);
    const float shrunkWidth = textLineWidth(shrunk, text);
    if (shrunkWidth <= width + 0.01f) return {text, shrunk, juce::jmin(shrunkWidth, width)};

    // Still too wide at the smallest size: cut characters off the end, keep whole characters.
    auto cut = text.trimEnd();
    while (cut.isNotEmpty())
    {
        cut = cut.dropLastCharacters(1).trimEnd();
        const auto candidate = cut + ellipsis;
        const float w = textLineWidth(shrunk, candidate);
        if (w <= width) return {candidate, shrunk, w};
    }
    const float w = textLineWidth(shrunk, ellipsis);
    if (w <= width) return {ellipsis, shrunk, w};
    return {{}, shrunk, 0.0f};
}

void drawLine(juce::Graphics& g, const juce::String& text, const juce::Font& font,
              juce::Rectangle<float> area, juce::Justification justification, float minimumScale)
{
    const auto fitted = fitLine(text, font, area.getWidth(), minimumScale);
    if (fitted.text.isEmpty()) return;
    const auto box = juce::Rectangle<float>(fitted.width, textLineHeight(fitted.font));
    const auto placed = justification.appliedToRectangle(box, area);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(fitted.font, fitted.text, placed.getX(), placed.getY() + fitted.font.getAscent());
    glyphs.draw(g);
}

} // namespace q51
