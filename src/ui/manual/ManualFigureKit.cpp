/*
 * Provides the helpers the manual's figures draw with: font makers, text measurement and fitting,
 * rounded fills and inset outlines, glows, and the chip and legend line built from them. Chips and
 * legends each pair size functions with a draw function. A figure can therefore lay itself out
 * with chipWidth, chipHeight, legendWidth or legendColumnHeight before drawing at the positions it
 * computed.
 */
#include "ui/manual/ManualFigureKit.h"

#include "ui/support/Palette.h"

namespace q51::figurekit
{

juce::Font mono(float points, FontWeight weight, float kerning)
{
    // A zero kerning returns the plain panel font and skips withKerning.
    return kerning != 0.0f ? withKerning(PanelFonts::mono(points, weight), kerning)
                           : PanelFonts::mono(points, weight);
}

juce::Font condensed(float points, FontWeight weight, float kerning)
{
    return kerning != 0.0f ? withKerning(PanelFonts::condensed(points, weight), kerning)
                           : PanelFonts::condensed(points, weight);
}

juce::Font system(float points, FontWeight weight, float kerning)
{
    return kerning != 0.0f ? withKerning(PanelFonts::plain(points, weight), kerning)
                           : PanelFonts::plain(points, weight);
}

float textWidth(const juce::Font& font, const juce::String& text)
{
    return font.getStringWidthFloat(text);
}

void drawFitted(juce::Graphics& g, const juce::String& text, juce::Font font, juce::Rectangle<float> area,
                juce::Colour colour, float minScale, juce::Justification justification)
{
    const float natural = textWidth(font, text);
    // Only overflowing text is scaled, and natural > 0 keeps the division defined. E.g. natural
    // 100 in an 80-wide area gives height × 0.8. In a 50-wide area with minScale 0.7 the scale
    // stops at 0.7, and drawText's ellipsis cuts the rest.
    if (natural > area.getWidth() && natural > 0.0f)
    {
        const float scale = std::max(minScale, area.getWidth() / natural);
        font = font.withHeight(font.getHeight() * scale);
    }
    g.setColour(colour);
    g.setFont(font);
    g.drawText(text, area, justification, true);
}

void fillRounded(juce::Graphics& g, juce::Rectangle<float> box, float radius, juce::Colour fill)
{
    g.setColour(fill);
    g.fillRoundedRectangle(box, radius);
}

void outlineRounded(juce::Graphics& g, juce::Rectangle<float> box, float radius, juce::Colour edge)
{
    g.setColour(edge);
    // Insetting by half the 1-pt stroke keeps the line inside the box. The radius shrinks by the
    // same half point, floored at 0, so the line follows the fill's corner.
    g.drawRoundedRectangle(box.reduced(0.5f), std::max(radius - 0.5f, 0.0f), 1.0f);
}

void glow(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float radius)
{
    // A drop shadow with no offset; its blur is twice `radius`, rounded to whole pixels.
    juce::DropShadow(colour, juce::roundToInt(radius * 2.0f), {}).drawForPath(g, path);
}

Chip figureChip(const juce::String& title, bool lit)
{
    return {title, lit ? Palette::litText() : Palette::label(), lit ? Palette::accent() : Palette::chipFill(),
            40.0f};
}

juce::Font chipFont()
{
    return condensed(10.0f, FontWeight::semibold, 0.6f);
}

float chipHeight()
{
    // The text line plus 5 pt above and 5 pt below.
    return lineHeight(chipFont()) + 10.0f;
}

namespace
{
// A title that starts with a record dot ("● REC"): the dot is drawn, the condensed face has none.
juce::String recordDot()
{
    return juce::String::fromUTF8("\xE2\x97\x8F ");
}
constexpr float dotSize = 6.0f, dotGap = 4.0f;

bool startsWithDot(const juce::String& title)
{
    return title.startsWith(recordDot());
}
} // namespace

float chipWidth(const Chip& chip)
{
    const float text =
        startsWithDot(chip.title)
            ? dotSize + dotGap + textWidth(chipFont(), chip.title.substring(recordDot().length()))
            : textWidth(chipFont(), chip.title);
    // Rounded up to whole points, then raised to minWidth; e.g. text 31.2 → 32 → 40 with
    // figureChip's minimum.
    return std::max(chip.minWidth, std::ceil(text));
}

void drawChip(juce::Graphics& g, const Chip& chip, juce::Point<float> topLeft, float minScale)
{
    const juce::Rectangle<float> box{topLeft.x, topLeft.y, chipWidth(chip), chipHeight()};
    fillRounded(g, box, 3.0f, chip.fill);
    if (startsWithDot(chip.title))
    {
        const auto rest = chip.title.substring(recordDot().length());
        const float w = dotSize + dotGap + textWidth(chipFont(), rest);
        // The dot and the remaining text are centred as one group, and the text runs left-aligned
        // from just after the dot.
        const float x = box.getCentreX() - w / 2.0f;
        g.setColour(chip.text);
        g.fillEllipse(x, box.getCentreY() - dotSize / 2.0f, dotSize, dotSize);
        drawFitted(g, rest, chipFont(), box.withLeft(x + dotSize + dotGap), chip.text, minScale);
    }
    else
        drawFitted(g, chip.title, chipFont(), box, chip.text, minScale, juce::Justification::centred);
    outlineRounded(g, box, 3.0f, Palette::chipEdge());
}

juce::Font legendFont()
{
    return mono(8.0f, FontWeight::regular, 0.64f);
}

float legendWidth(const juce::String& caption)
{
    return 6.0f + 6.0f + std::ceil(textWidth(legendFont(), caption));
}

float legendHeight()
{
    // At least 6, so the dot fits even when the font's line is shorter.
    return std::max(6.0f, lineHeight(legendFont()));
}

void drawLegend(juce::Graphics& g, juce::Colour dot, const juce::String& caption, juce::Point<float> topLeft)
{
    const float h = legendHeight();
    g.setColour(dot);
    g.fillEllipse(topLeft.x, topLeft.y + (h - 6.0f) / 2.0f, 6.0f, 6.0f);
    g.setColour(Palette::label());
    g.setFont(legendFont());
    g.drawText(caption, juce::Rectangle<float>(topLeft.x + 12.0f, topLeft.y, legendWidth(caption), h),
               juce::Justification::centredLeft, false);
}

float legendColumnHeight(int lines)
{
    return lines <= 0 ? 0.0f
                      : static_cast<float>(lines) * legendHeight() + 5.0f * static_cast<float>(lines - 1);
}

} // namespace q51::figurekit
