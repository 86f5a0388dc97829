// The manual's figures of sound and playing: the envelope, the chorus switch, the keys, the
// pattern editor, the tape deck and an export.
#include <array>

#include "ui/manual/ManualFigureKit.h"
#include "ui/manual/OstrelManualFigure.h"
#include "ui/support/FixedColours.h"
#include "ui/support/Palette.h"

namespace q51
{
namespace
{
// Declarations, not a directive: they hide any namesakes of the enclosing namespace.
using figurekit::Chip;
using figurekit::chipFont;
using figurekit::chipHeight;
using figurekit::chipWidth;
using figurekit::condensed;
using figurekit::drawChip;
using figurekit::drawFitted;
using figurekit::drawLegend;
using figurekit::figureChip;
using figurekit::fillRounded;
using figurekit::glow;
using figurekit::legendColumnHeight;
using figurekit::legendHeight;
using figurekit::legendWidth;
using figurekit::lineHeight;
using figurekit::mono;
using figurekit::outlineRounded;
using figurekit::textWidth;
using juce::Rectangle;

// Draws an envelope shape as a five-point line in the accent colour, with a letter centred under
// each segment and two stacked legends to its right. It is sized by heightForWidth, which ignores
// the width.
class EnvelopeFigure final : public OstrelManualFigure
{
public:
    // A 48-point drawing band, a 3-point gap, then one line of the letter font. The letter row in
    // paint sits at y 51 (48 + 3), so the two must change together.
    float heightForWidth(float) const override { return 48.0f + 3.0f + lineHeight(letterFont()); }

    void paint(juce::Graphics& g) override
    {
        // The x stops 0, 26, 54, 98 and 134 give segments 26, 28, 44 and 36 wide. These are
        // exactly the widths in the letters table, so each letter centres under its own segment.
        juce::Path shape;
        shape.startNewSubPath(0.0f, 44.0f);
        shape.lineTo(26.0f, 4.0f);
        shape.lineTo(54.0f, 18.0f);
        shape.lineTo(98.0f, 18.0f);
        shape.lineTo(134.0f, 44.0f);
        g.setColour(Palette::accent());
        g.strokePath(shape,
                     juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        float x = 0.0f;
        // Each width must equal the gap between neighbouring x stops of the path above. Otherwise
        // the letters drift off their segments, since x is only the running sum of these widths.
        const std::pair<const char*, float> letters[] = {
            {"A", 26.0f}, {"D", 28.0f}, {"S", 44.0f}, {"R", 36.0f}};
        g.setColour(Palette::dim());
        g.setFont(letterFont());
        for (const auto& [letter, width] : letters)
        {
            g.drawText(letter, Rectangle<float>(x, 51.0f, width, lineHeight(letterFont())),
                       juce::Justification::centred, false);
            x += width;
        }

        // Legends sit on the row's bottom.
        const float legendTop = heightForWidth(0.0f) - legendColumnHeight(2);
        drawLegend(g, Palette::accent(), "ONE SHAPE, FILTER + AMP", {138.0f + 16.0f, legendTop});
        // The second legend sits one legend height plus a 5-point gap below the first.
        drawLegend(g, Palette::dim(), "GATE MODE SKIPS THE AMP RIDE",
                   {138.0f + 16.0f, legendTop + legendHeight() + 5.0f});
    }

private:
    // Shared by heightForWidth and paint, so the measured letter row and the drawn one keep the
    // same height.
    static juce::Font letterFont() { return mono(8.0f, FontWeight::regular); }
};

// Draws four chips in a row on one line, the "II" chip lit, each placed after the previous chip's
// own width plus a 5-point gap.
class ChorusDelayFigure final : public OstrelManualFigure
{
public:
    float heightForWidth(float) const override { return chipHeight(); }

    void paint(juce::Graphics& g) override
    {
        float x = 0.0f;
        for (const char* n : {"OFF", "I", "II", "I+II"})
        {
            // The label is wrapped in juce::String so the test compares text; comparing the raw
            // char pointers would compare addresses.
            const Chip chip = figureChip(n, juce::String(n) == "II");
            drawChip(g, chip, {x, 0.0f});
            // Chips take their width from their label, so the running x grows by each chip's width
            // and not by a fixed step.
            x += chipWidth(chip) + 5.0f;
        }
    }
};

// Draws eight white keys with gradient fills, the fifth one (k = 4) lit, the end keys labelled,
// and five black keys drawn over them.
class KeysFigure final : public OstrelManualFigure
{
public:
    // White keys are 24 wide on a 25-point pitch: 8 × 25 − the last 1-point gap = 199.
    static constexpr float width = 199.0f, height = 46.0f;
    float heightForWidth(float) const override { return height; }

    void paint(juce::Graphics& g) override
    {
        // Fills a rounded rectangle with a vertical gradient from the top colour at r's top edge
        // to the bottom colour at its bottom edge. It captures g by reference, so it draws into
        // the current paint call.
        const auto gradientFill =
            [&g](Rectangle<float> r, float radius, juce::Colour top, juce::Colour bottom)
        {
            g.setGradientFill(
                juce::ColourGradient(top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
            g.fillRoundedRectangle(r, radius);
        };
        const auto labelFont = condensed(8.0f, FontWeight::semibold);
        for (int k = 0; k < 8; ++k)
        {
            const Rectangle<float> key{static_cast<float>(k) * 25.0f, 0.0f, 24.0f, height};
            const bool lit = k == 4;
            gradientFill(key, 3.0f, lit ? Palette::peach() : Palette::cream(),
                         lit ? Palette::peachShade() : Palette::creamShade());
            // Only the first and last keys are labelled. The label sits 3 points above the key's
            // bottom and is one label line tall.
            if (k == 0 || k == 7)
            {
                g.setColour(FixedColours::figureKeyLabel());
                g.setFont(labelFont);
                const float h = lineHeight(labelFont);
                g.drawText(k == 0 ? "C3" : "C4",
                           Rectangle<float>(key.getX(), key.getBottom() - 3.0f - h, 24.0f, h),
                           juce::Justification::centred, false);
            }
        }
        // Black keys are drawn after the white ones so they paint over them. Each is 14 wide and
        // 28 tall at x = 25p − 7; p = 1 gives 18…32, straddling the gap between key 0 (0…24) and
        // key 1 (25…49). Boundaries 3 and 7 get no black key.
        for (int p : {1, 2, 4, 5, 6})
            gradientFill({25.0f * static_cast<float>(p) - 7.0f, 0.0f, 14.0f, 28.0f}, 2.0f, Palette::ebony(),
                         Palette::ebonyShade());
    }
};

// The pattern figure's chips: the figure chip's build with a minimum width of their own.
Chip patternChip(const char* title, float minWidth, juce::Colour text, juce::Colour fill)
{
    // The title is read as UTF-8, which titles written with escaped non-ASCII bytes need. The
    // fields follow the same order as the Chip built directly in paint: text, text colour, fill,
    // minimum width.
    return {juce::String::fromUTF8(title), text, fill, minWidth};
}

// Draws a 5 × 16 step grid coloured by cellColour, then a row of REC/PLAY and length chips, then a
// row of slot chips with LINK, then a caption. paint advances y by the same steps that
// heightForWidth adds up.
class PatternFigure final : public OstrelManualFigure
{
public:
    float heightForWidth(float) const override
    {
        // Grid, 8-point gap, first chip row, 8, second chip row, 8, caption line. These are the
        // same increments paint adds to y.
        return gridHeight() + 8.0f + chipHeight() + 8.0f + chipHeight() + 8.0f + lineHeight(captionFont());
    }

    // The cell colour of row r (0…4), column c: a note's start, its held steps, the marked column.
    static juce::Colour cellColour(int row, int column)
    {
        // A note's start column and its length in steps; a length of 1 has no held steps.
        struct Note
        {
            int first, length;
        };
        // One note list per grid row. For example, row 4's {0, 4} lights column 0 and softens
        // columns 1…3.
        static const std::array<std::vector<Note>, 5> rows{
            {{{4, 2}, {12, 1}}, {{0, 1}, {10, 2}}, {{2, 2}, {8, 1}}, {{6, 1}, {14, 2}}, {{0, 4}}}};
        // Precondition: row must be in 0…4, as paint's loop gives; the array is indexed unchecked.
        const auto& notes = rows[static_cast<std::size_t>(row)];
        // Start columns are checked first across all notes, so a start wins over another note's
        // held step at the same column.
        for (const Note& n : notes)
            if (n.first == column) return Palette::accent();
        for (const Note& n : notes)
            if (column > n.first && column < n.first + n.length)
                return Palette::accentSoft().withAlpha(0.55f);
        // The marked column shows only where no note covers it. In row 3 the note {6, 1} starts at
        // column 6, so that cell is accent instead.
        if (column == 6) return Palette::chipEdge();
        return Palette::track();
    }

    void paint(juce::Graphics& g) override
    {
        const float w = static_cast<float>(getWidth());
        // Sixteen cells with fifteen 2-point gaps fill the width. For w = 350, cellW = (350 − 30)
        // / 16 = 20, and the last cell ends at 15 × 22 + 20 = 350.
        const float cellW = (w - 15.0f * 2.0f) / 16.0f;
        // Rows step by 11 (a 9-point cell plus a 2-point gap), which matches gridHeight's 5 × 9 +
        // 4 × 2 = 53.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 16; ++c)
                fillRounded(
                    g, {static_cast<float>(c) * (cellW + 2.0f), static_cast<float>(r) * 11.0f, cellW, 9.0f},
                    2.0f, cellColour(r, c));

        float y = gridHeight() + 8.0f;
        float x = 0.0f;
        // Draws at the shared x and y, then moves x past the chip by its width plus the given
        // spacing. Every chip in a row therefore follows the previous one.
        const auto chip = [&](const Chip& c, float spacing)
        {
            drawChip(g, c, {x, y}, 0.7f);
            x += chipWidth(c) + spacing;
        };
        chip(patternChip("\xE2\x97\x8F REC", 40.0f, Palette::litText(), Palette::red()), 5.0f);
        chip(patternChip("PLAY", 40.0f, Palette::label(), Palette::chipFill()), 5.0f);
        // An extra 4 points before the LEN label, on top of the 5-point spacing left by the PLAY
        // chip.
        x += 4.0f;
        const auto lenFont = mono(8.0f, FontWeight::regular);
        g.setColour(Palette::dim());
        g.setFont(lenFont);
        // The width is rounded up so the label box holds the whole text; x then moves on by that
        // width plus 5.
        const float lenW = std::ceil(textWidth(lenFont, "LEN"));
        g.drawText("LEN", Rectangle<float>(x, y, lenW, chipHeight()), juce::Justification::centredLeft,
                   false);
        x += lenW + 5.0f;
        for (const char* n : {"1", "2", "4", "8"})
        {
            // Only the "1" label starts with '1', so just that length chip is lit.
            const bool lit = n[0] == '1';
            chip(patternChip(n, 24.0f, lit ? Palette::litText() : Palette::label(),
                             lit ? Palette::accent() : Palette::chipFill()),
                 5.0f);
        }

        y += chipHeight() + 8.0f;
        x = 0.0f;
        for (int s = 1; s <= 8; ++s)
        {
            // Slot 1 is lit, slots 2 and 3 use the label colour and the rest are dim, as the
            // caption below describes.
            const juce::Colour text = s == 1   ? Palette::litText()
                                      : s <= 3 ? Palette::label()
                                               : Palette::dim();
            const juce::String title = "P" + juce::String(s);
            chip(Chip{title, text, s == 1 ? Palette::accent() : Palette::chipFill(), 24.0f}, 4.0f);
        }
        chip(patternChip("LINK", 40.0f, Palette::label(), Palette::chipFill()), 4.0f);

        y += chipHeight() + 8.0f;
        g.setColour(Palette::dim());
        g.setFont(captionFont());
        // The last argument allows ellipses, so at narrow widths the caption is cut short instead
        // of running past w.
        g.drawText(juce::String::fromUTF8(
                       "ROWS ARE KEYS \xC2\xB7 COLUMNS ARE 16THS \xC2\xB7 P1 IS LIT, P2 AND P3 ARE FILLED"),
                   Rectangle<float>(0.0f, y, w, lineHeight(captionFont())), juce::Justification::centredLeft,
                   true);
    }

private:
    // Five 9-point rows with four 2-point gaps: 45 + 8 = 53.
    static float gridHeight() { return 5.0f * 9.0f + 4.0f * 2.0f; }
    static juce::Font captionFont() { return mono(8.0f, FontWeight::regular, 0.8f); }
};

// Draws a rounded strip of 30 bars, brighter inside the selection range. Below it sit a caption
// legend and a glowing red lamp labelled ROLLING, centred together on one row.
class DeckFigure final : public OstrelManualFigure
{
public:
    // Bar heights in points. The tallest is 30, which centred in the 36-point band starting at y 5
    // spans 8…38, inside the 46-point strip.
    static constexpr std::array<float, 30> bars{4,  6,  10, 15, 9,  5,  7,  13, 19, 23, 17, 11, 15, 25, 30,
                                                27, 19, 13, 9,  11, 17, 23, 15, 8,  5,  7,  10, 6,  4,  5};
    // Inclusive bar indices of the highlighted selection.
    static constexpr int selectionFirst = 12, selectionLast = 21;

    float heightForWidth(float) const override
    {
        return 46.0f + 6.0f + std::max(legendHeight(), lampHeight());
    }

    // The bounds are inclusive: bars 12 and 21 get 0.85, while bars 11 and 22 get 0.35.
    static float barOpacity(int n) { return n >= selectionFirst && n <= selectionLast ? 0.85f : 0.35f; }

    void paint(juce::Graphics& g) override
    {
        const Rectangle<float> strip{0.0f, 0.0f, static_cast<float>(getWidth()), 46.0f};
        {
            // Restores the graphics state when the block ends, so the outline drawn afterwards is
            // not clipped. The clip gives the square fill the strip's rounded corners.
            juce::Graphics::ScopedSaveState clip(g);
            juce::Path shape;
            shape.addRoundedRectangle(strip, 6.0f);
            g.reduceClipRegion(shape);
            g.setColour(Palette::track());
            g.fillRect(strip);
            for (int n = 0; n < 30; ++n)
            {
                const float h = bars[static_cast<std::size_t>(n)];
                // Bar n sits at x = 8 + 6n, 4 wide with 2-point gaps, so bar 29 ends at 186. Its
                // top is 5 + (36 − h) / 2, which centres it in the band; h = 10 gives y 18…28.
                fillRounded(g, {8.0f + static_cast<float>(n) * 6.0f, 5.0f + (36.0f - h) / 2.0f, 4.0f, h},
                            1.0f, Palette::accentSoft().withAlpha(barOpacity(n)));
            }
        }
        outlineRounded(g, strip, 6.0f, Palette::chipEdge());

        // The row is as tall as the taller of the legend and the lamp, and both are centred in it.
        // y 52 is the 46-point strip plus a 6-point gap, as in heightForWidth.
        const float rowH = std::max(legendHeight(), lampHeight());
        const float y = 52.0f;
        const juce::String caption = juce::String::fromUTF8("IN \xE2\x86\x92 OUT = THE SELECTION");
        drawLegend(g, Palette::accentSoft(), caption, {0.0f, y + (rowH - legendHeight()) / 2.0f});
        // The lamp starts 12 points past the caption's legend width. Its text starts 11 past the
        // lamp's left edge, which is 5 past the 6-point dot.
        const float lampX = legendWidth(caption) + 12.0f;
        juce::Path lamp;
        lamp.addEllipse(lampX, y + rowH / 2.0f - 3.0f, 6.0f, 6.0f);
        // The glow is drawn before the solid fill, so the dot sits on top of its halo.
        glow(g, lamp, Palette::red().withAlpha(0.8f), 3.0f);
        g.setColour(Palette::red());
        g.fillPath(lamp);
        g.setFont(lampFont());
        g.drawText("ROLLING", Rectangle<float>(lampX + 11.0f, y, 80.0f, rowH),
                   juce::Justification::centredLeft, false);
    }

private:
    static juce::Font lampFont() { return mono(8.0f, FontWeight::semibold); }
    // The lamp row is at least as tall as the 6-point dot, even if the font's line is shorter.
    static float lampHeight() { return std::max(6.0f, lineHeight(lampFont())); }
};

// Draws a filled, outlined box holding one fitted file-name line and, under it, a row of three
// outlined tags. Its height comes from the same sum that heightForWidth returns.
class ExportFigure final : public OstrelManualFigure
{
public:
    float heightForWidth(float) const override
    {
        // An 8-point inset, the name line, a 3-point gap, the tag row and an 8-point inset. paint
        // reuses this as the frame's height.
        return 8.0f + lineHeight(nameFont()) + 3.0f + tagHeight() + 8.0f;
    }

    void paint(juce::Graphics& g) override
    {
        // The width argument is unused by heightForWidth, so 0 gives the same height as the real
        // width.
        const Rectangle<float> frame{0.0f, 0.0f, static_cast<float>(getWidth()), heightForWidth(0.0f)};
        fillRounded(g, frame, 6.0f, Palette::background());
        const auto inner = frame.reduced(8.0f);
        drawFitted(g, "LUSH STRINGS 128BPM 250722-142233", nameFont(),
                   inner.withHeight(lineHeight(nameFont())), Palette::silver(), 0.7f);
        float x = inner.getX();
        const float y = inner.getY() + lineHeight(nameFont()) + 3.0f;
        for (const char* tag : {"WAV", "MID", "PATCH"})
        {
            // Each box is the tag's text width rounded up plus 3 points on each side, and one tag
            // line plus 2 tall. Boxes follow one another with 5-point gaps.
            const Rectangle<float> box{x, y, std::ceil(textWidth(tagFont(), tag)) + 6.0f, tagHeight()};
            g.setColour(Palette::dim());
            g.setFont(tagFont());
            g.drawText(tag, box, juce::Justification::centred, false);
            outlineRounded(g, box, 2.0f, Palette::slate());
            x += box.getWidth() + 5.0f;
        }
        // The frame's outline is drawn last, so it lies over the background fill.
        outlineRounded(g, frame, 6.0f, Palette::slate());
    }

private:
    static juce::Font nameFont() { return mono(9.0f, FontWeight::regular); }
    static juce::Font tagFont() { return mono(7.0f, FontWeight::regular); }
    static float tagHeight() { return lineHeight(tagFont()) + 2.0f; }
};

} // namespace

// The figure classes sit in an anonymous namespace, so these factories are the only way other
// files can create them. Each returns an owned instance through the base type.
std::unique_ptr<OstrelManualFigure> envelopeFigure()
{
    return std::make_unique<EnvelopeFigure>();
}
std::unique_ptr<OstrelManualFigure> chorusDelayFigure()
{
    return std::make_unique<ChorusDelayFigure>();
}
std::unique_ptr<OstrelManualFigure> keysFigure()
{
    return std::make_unique<KeysFigure>();
}
std::unique_ptr<OstrelManualFigure> patternFigure()
{
    return std::make_unique<PatternFigure>();
}
std::unique_ptr<OstrelManualFigure> deckFigure()
{
    return std::make_unique<DeckFigure>();
}
std::unique_ptr<OstrelManualFigure> exportFigure()
{
    return std::make_unique<ExportFigure>();
}

} // namespace q51
