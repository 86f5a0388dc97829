#include "ui/support/PanelText.h"

#include <cmath>
#include <optional>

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
    return fitLine(text, font, width, minimumScale, textLineWidth);
}

namespace
{
// The text's width in `font` when it is at most `limit`, else none. A text wider than that shows
// it in a prefix of 64, 128, 256… characters, so a long one is measured in a few short pieces,
// never whole.
std::optional<float> widthWithin(const juce::String& text, const juce::Font& font, float limit,
                                 const LineMeasure& measure)
{
    const int length = text.length();
    for (int prefix = 64; prefix < length; prefix *= 2)
        if (measure(font, text.substring(0, prefix)) > limit) return std::nullopt;
    const float whole = measure(font, text);
    if (whole > limit) return std::nullopt;
    return whole;
}
} // namespace

FittedLine fitLine(const juce::String& text, const juce::Font& font, float width, float minimumScale,
                   const LineMeasure& measure)
{
    if (!std::isfinite(width) || width < 0.0f) width = 0.0f;
    const float floor = juce::jlimit(0.01f, 1.0f, std::isfinite(minimumScale) ? minimumScale : 1.0f);
    // Wider than this at full size, it can't fit at the smallest size either (with room to spare
    // for sizes that don't scale widths exactly): cut it at once.
    const auto full = widthWithin(text, font, width / floor * 1.05f + 1.0f, measure);
    if (full && *full <= width) return {text, font, *full};

    // Shrink uniformly, size and kerning alike (the kerning factor is relative to the height).
    const float needed = full && *full > 0.0f ? width / *full : floor;
    const float scale = juce::jmax(floor, needed);
    auto shrunk = font.withHeight(font.getHeight() * scale);
    if (full)
    {
        const float shrunkWidth = measure(shrunk, text);
        if (shrunkWidth <= width + 0.01f) return {text, shrunk, juce::jmin(shrunkWidth, width)};
    }

    // Still too wide at the smallest size: the longest cut of its first k characters (blanks
    // before the "…" dropped) that fits, k short of the whole trimmed text; k = 0 is the "…" alone.
    // Wider with every character, so the search gallops up from k = 0 (a cut that fits is short,
    // however long the text) and then halves the last step. Each cut that fits is longer than the
    // one before, so the last is the longest.
    const auto trimmed = text.trimEnd();
    FittedLine best{{}, shrunk, 0.0f};
    const auto fits = [&](int k)
    {
        auto candidate = trimmed.substring(0, k).trimEnd() + ellipsis;
        const float w = measure(shrunk, candidate);
        if (w > width) return false;
        best = {std::move(candidate), shrunk, w};
        return true;
    };
    int fitting = -1;                              // the longest cut known to fit; -1: none
    int tooLong = juce::jmax(trimmed.length(), 1); // the shortest known not to, or past the last
    for (int k = 0, step = 1; k < tooLong; k = fitting + step, step *= 2)
    {
        if (!fits(k))
        {
            tooLong = k;
            break;
        }
        fitting = k;
    }
    while (fitting >= 0 && tooLong - fitting > 1)
    {
        const int k = fitting + (tooLong - fitting) / 2;
        if (fits(k))
            fitting = k;
        else
            tooLong = k;
    }
    return best;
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
