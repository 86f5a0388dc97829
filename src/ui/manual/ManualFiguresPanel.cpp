// The manual's figures of the panel: its regions, the signal path, the header, a fader with a
// switch, and the high-pass switch.
#include "ui/manual/ManualFigureKit.h"
#include "ui/manual/OstrelManualFigure.h"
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

// Five stacked bars, one per panel region, each with a name column and a caption; only the first
// is filled in the accent, and the rest are outlined.
class LayoutFigure final : public OstrelManualFigure
{
public:
    // Five bars and four 3-pt gaps; the width never changes the height.
    float heightForWidth(float) const override { return 5.0f * barHeight() + 4.0f * 3.0f; }

    void paint(juce::Graphics& g) override
    {
        struct Bar
        {
            const char* name;
            const char* caption;
            bool lit;
        };
        // Each entry holds a name, a UTF-8 caption and a lit flag; the bars are drawn top to
        // bottom in this order.
        static constexpr Bar bars[] = {
            {"HEADER", "WORDMARK \xC2\xB7 PATCH \xC2\xB7 TAPE", true},
            {"DISPLAY", "WAVE \xC2\xB7 FILTER \xC2\xB7 ENVELOPE", false},
            {"PANEL", "SPLICE OSCILLATOR FILTER AMP LFO ENVELOPE CHORUS DELAY", false},
            {"PATTERN", "THE GRID, END OF THE STRIP", false},
            {"KEYS", "13 UPRIGHT \xC2\xB7 25 SIDEWAYS", false},
        };
        float y = 0.0f;
        for (const Bar& bar : bars)
        {
            const Rectangle<float> box{0.0f, y, static_cast<float>(getWidth()), barHeight()};
            if (bar.lit) fillRounded(g, box, 4.0f, Palette::accent());
            // 9 pt in at the sides and 6 pt top and bottom, matching the 12 pt that barHeight adds
            // to the line height.
            const auto inner = box.reduced(9.0f, 6.0f);
            // Names get a fixed 62-pt column and are not shrunk (minScale stays 1), only cut with
            // an ellipsis.
            drawFitted(g, bar.name, nameFont(), inner.withWidth(62.0f),
                       bar.lit ? Palette::litText() : Palette::silver());
            // Captions start 8 pt after the name column and may shrink to 70 % before they are
            // cut.
            const auto captionArea = inner.withTrimmedLeft(62.0f + 8.0f);
            drawFitted(g, juce::String::fromUTF8(bar.caption), captionFont(), captionArea,
                       bar.lit ? Palette::litText().withAlpha(0.7f) : Palette::dim(), 0.7f);
            // Unlit bars get their outline after the text; the lit bar's fill stands without one.
            if (!bar.lit) outlineRounded(g, box, 4.0f, Palette::chipEdge());
            y += barHeight() + 3.0f;
        }
    }

private:
    static juce::Font nameFont() { return mono(9.0f, FontWeight::semibold, 1.35f); }
    static juce::Font captionFont() { return mono(8.0f, FontWeight::regular, 0.8f); }
    static float barHeight() { return std::max(lineHeight(nameFont()), lineHeight(captionFont())) + 12.0f; }
};

// The seven-stage chain as a row of boxes joined by arrows, first box lit, with each box's width
// following its name so the row fits the figure's width.
class SignalPathFigure final : public OstrelManualFigure
{
public:
    float heightForWidth(float) const override { return lineHeight(blockFont()) + 10.0f; }

    void paint(juce::Graphics& g) override
    {
        static constexpr const char* names[] = {"OSC", "FILTER", "AMP", "HPF", "CHORUS", "DELAY", "TAPE"};
        const juce::String arrow = juce::String::fromUTF8("\xE2\x86\x92");
        const float arrowW = std::ceil(textWidth(arrowFont(), arrow));
        float textTotal = 0.0f;
        for (const char* n : names)
            textTotal += std::ceil(textWidth(blockFont(), n));
        // The width names cannot take: 5 pt of padding on both sides of each of the seven boxes,
        // six arrows, and twelve 3-pt gaps between the thirteen items.
        const float fixed = 7.0f * 10.0f + 6.0f * arrowW + 12.0f * 3.0f;
        // Names shrink together (to 70 %) before they are cut.
        const float room = static_cast<float>(getWidth()) - fixed;
        const float scale = textTotal > 0.0f ? std::clamp(room / textTotal, 0.7f, 1.0f) : 1.0f;
        // When even 70 % overflows, cut narrows every box by one factor. E.g. names totalling 200
        // with 120 of room clamp to scale 0.7 (140), so cut = 120 / 140 ≈ 0.86 and the names get
        // exactly 120. drawFitted then shrinks or cuts each name inside its box. Negative room
        // gives cut 0, leaving 10-pt boxes.
        const float cut =
            scale * textTotal > room && textTotal > 0.0f ? std::max(room, 0.0f) / (scale * textTotal) : 1.0f;

        const float h = heightForWidth(0.0f);
        float x = 0.0f;
        for (int i = 0; i < 7; ++i)
        {
            const bool lit = i == 0;
            // The rounded-up name width, scaled by both factors, plus the 10 pt of padding.
            const float w = std::ceil(textWidth(blockFont(), names[i])) * scale * cut + 10.0f;
            const Rectangle<float> box{x, 0.0f, w, h};
            fillRounded(g, box, 4.0f, lit ? Palette::accent() : Palette::carbon());
            drawFitted(g, names[i], blockFont(), box.reduced(5.0f, 0.0f),
                       lit ? Palette::litText() : Palette::silver(), 0.7f, juce::Justification::centred);
            if (!lit) outlineRounded(g, box, 4.0f, Palette::chipEdge());
            x += w + 3.0f;
            // Arrows go only between boxes, none after the last.
            if (i < 6)
            {
                g.setColour(Palette::dim());
                g.setFont(arrowFont());
                g.drawText(arrow, Rectangle<float>(x, 0.0f, arrowW, h), juce::Justification::centred, false);
                x += arrowW + 3.0f;
            }
        }
    }

private:
    static juce::Font blockFont() { return mono(8.0f, FontWeight::semibold); }
    static juce::Font arrowFont() { return mono(8.0f, FontWeight::regular); }
};

// Chevron and tape glyphs, drawn as strokes of the given weight.
juce::Path chevron(Rectangle<float> box, bool left)
{
    juce::Path p;
    const auto c = box.getCentre();
    // The arms reach 32 % of the box height above and below the centre and lean 0.55 of that
    // sideways. With `left`, dx is positive, so the apex lies left of centre and the chevron
    // points left.
    const float s = box.getHeight() * 0.32f;
    const float dx = left ? s * 0.55f : -s * 0.55f;
    p.startNewSubPath(c.x + dx, c.y - s);
    p.lineTo(c.x - dx, c.y);
    p.lineTo(c.x + dx, c.y + s);
    return p;
}

void drawTapeSymbol(juce::Graphics& g, Rectangle<float> box, juce::Colour colour, float stroke)
{
    const auto c = box.getCentre();
    // Two circles of radius 19 % of the height, centred 1.45 radii either side of the centre,
    // joined by a line along their bottoms.
    const float r = box.getHeight() * 0.19f;
    const float gap = r * 1.45f;
    juce::Path p;
    p.addEllipse(c.x - gap - r, c.y - r, 2.0f * r, 2.0f * r);
    p.addEllipse(c.x + gap - r, c.y - r, 2.0f * r, 2.0f * r);
    p.startNewSubPath(c.x - gap, c.y + r);
    p.lineTo(c.x + gap, c.y + r);
    g.setColour(colour);
    g.strokePath(p,
                 juce::PathStrokeType(stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The header row: back and forward buttons around a patch display with a glowing name and a red
// dot, the tape corner on the right, and two legend lines below.
class HeaderFigure final : public OstrelManualFigure
{
public:
    float heightForWidth(float) const override { return rowHeight() + 7.0f + legendHeight(); }

    void paint(juce::Graphics& g) override
    {
        const float h = rowHeight();
        const float w = static_cast<float>(getWidth());
        // Centres the 28-pt buttons and tape square vertically in a row that grows taller with a
        // large name font.
        const float y = (h - 28.0f) / 2.0f;

        const auto button = [&](Rectangle<float> box, bool left)
        {
            fillRounded(g, box, 4.0f, Palette::carbon());
            g.setColour(Palette::silver());
            g.strokePath(
                chevron(box.withSizeKeepingCentre(10.0f, 12.0f), left),
                juce::PathStrokeType(1.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
            outlineRounded(g, box, 4.0f, Palette::chipEdge());
        };
        button({0.0f, y, 24.0f, 28.0f}, true);
        // The display takes what is left: it starts 30 in (button 24 + gap 6), and a gap of 6, a
        // 24-pt button, a gap of 6 and the 28-pt tape square follow it. The width is floored at 0
        // on narrow figures.
        const Rectangle<float> display{30.0f, 0.0f, std::max(w - 30.0f - 6.0f - 24.0f - 6.0f - 28.0f, 0.0f),
                                       h};
        button({display.getRight() + 6.0f, y, 24.0f, 28.0f}, false);
        const Rectangle<float> tape{w - 28.0f, y, 28.0f, 28.0f};
        fillRounded(g, tape, 6.0f, Palette::accent());
        drawTapeSymbol(g, tape, Palette::litText(), 1.6f);

        {
            juce::Graphics::ScopedSaveState clip(g);
            juce::Path shape;
            shape.addRoundedRectangle(display, 4.0f);
            // Clipping to the rounded display keeps the fill, the name's glow and the dot's glow
            // inside its corners; the block's save state lifts the clip before the outline is
            // drawn.
            g.reduceClipRegion(shape);
            g.setColour(Palette::displayFill());
            g.fillRect(display);
            drawGlowingName(g, display.reduced(10.0f, 6.0f));
            juce::Path dot;
            dot.addEllipse(display.getX() + 6.0f, display.getCentreY() - 2.5f, 5.0f, 5.0f);
            glow(g, dot, Palette::red().withAlpha(0.7f), 3.0f);
            g.setColour(Palette::red());
            g.fillPath(dot);
        }
        outlineRounded(g, display, 4.0f, Palette::displayEdge());

        drawLegend(g, Palette::red(), "DOT = EDITED SINCE LOAD", {0.0f, h + 7.0f});
        drawLegend(g, Palette::accent(), "CORNER = THE DECK",
                   {legendWidth("DOT = EDITED SINCE LOAD") + 12.0f, h + 7.0f});
    }

private:
    static juce::Font nameFont() { return mono(12.0f, FontWeight::regular, 0.72f); }
    // At least 28 pt so the buttons fit; a taller font gets 6 pt above and below.
    static float rowHeight() { return std::max(28.0f, lineHeight(nameFont()) + 12.0f); }

    static void drawGlowingName(juce::Graphics& g, Rectangle<float> area)
    {
        const juce::String name = "LUSH STRINGS";
        juce::Font font = nameFont();
        const float natural = textWidth(font, name);
        if (natural > area.getWidth())
            font = font.withHeight(font.getHeight() * std::max(0.6f, area.getWidth() / natural));
        juce::GlyphArrangement glyphs;
        // One line with no horizontal squeeze (minimum scale 1.0); turning the glyphs into a path
        // lets the glow follow their outlines.
        glyphs.addFittedText(font, name, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                             juce::Justification::centred, 1, 1.0f);
        juce::Path path;
        glyphs.createPath(path);
        glow(g, path, Palette::red().withAlpha(0.55f), 4.0f);
        g.setColour(Palette::red());
        g.fillPath(path);
    }
};

void drawCaption(juce::Graphics& g, const juce::String& text, float centreX, float y)
{
    const auto font = condensed(9.0f, FontWeight::semibold, 0.45f);
    const float w = std::ceil(textWidth(font, text));
    g.setColour(Palette::label());
    g.setFont(font);
    // The box is the text's rounded-up width plus 1 pt of slack on each side, centred on centreX;
    // with no ellipsis the text is never cut.
    g.drawText(text, Rectangle<float>(centreX - w / 2.0f - 1.0f, y, w + 2.0f, lineHeight(font)),
               juce::Justification::centred, false);
}

float captionHeight()
{
    // Uses the same font as drawCaption, so layouts reserve exactly the height it draws.
    return lineHeight(condensed(9.0f, FontWeight::semibold, 0.45f));
}

class ControlsFigure final : public OstrelManualFigure
{
public:
    float heightForWidth(float) const override
    {
        // Fader column: caption, 3, the 58-pt track, 3, readout. Switch column: caption, 3, two
        // chips with a 3-pt gap. The three-line legend column is the third candidate, and the
        // tallest wins.
        const float fader = captionHeight() + 3.0f + 58.0f + 3.0f + lineHeight(readoutFont());
        const float toggle = captionHeight() + 3.0f + 2.0f * chipHeight() + 3.0f;
        return std::max({fader, toggle, legendColumnHeight(3)});
    }

    void paint(juce::Graphics& g) override
    {
        // The fader: label, track with its cap 10 above centre, readout.
        const float faderW =
            std::max({24.0f, textWidth(condensed(9.0f, FontWeight::semibold, 0.45f), "FREQ")});
        const float cx = faderW / 2.0f;
        drawCaption(g, "FREQ", cx, 0.0f);
        const Rectangle<float> track{cx - 2.5f, captionHeight() + 3.0f, 5.0f, 58.0f};
        juce::Path trackPath;
        trackPath.addRoundedRectangle(track, 2.0f);
        glow(g, trackPath, juce::Colours::black, 1.0f);
        g.setColour(Palette::track());
        g.fillPath(trackPath);

        // A 24 × 13 cap whose centre sits 10 pt above the track's centre; 6.5 is half its height.
        const Rectangle<float> cap{cx - 12.0f, track.getCentreY() - 10.0f - 6.5f, 24.0f, 13.0f};
        juce::Path capPath;
        capPath.addRoundedRectangle(cap, 2.0f);
        // The shadow is blurred 5 px and dropped 3 px below the cap.
        juce::DropShadow(juce::Colours::black.withAlpha(0.7f), 5, {0, 3}).drawForPath(g, capPath);
        juce::ColourGradient gradient(Palette::capTop(), cap.getX(), cap.getY(), Palette::capLow(),
                                      cap.getX(), cap.getBottom(), false);
        gradient.addColour(0.5, Palette::capMid());
        g.setGradientFill(gradient);
        g.fillPath(capPath);
        outlineRounded(g, cap, 2.0f, Palette::capEdge());
        // The accent line across the cap's middle: 2 pt tall and 3 pt in from each side.
        fillRounded(g,
                    Rectangle<float>(cap.getX() + 3.0f, cap.getCentreY() - 1.0f, cap.getWidth() - 6.0f, 2.0f),
                    1.0f, Palette::accent());

        g.setColour(Palette::accentSoft());
        g.setFont(readoutFont());
        g.drawText("62", Rectangle<float>(0.0f, track.getBottom() + 3.0f, faderW, lineHeight(readoutFont())),
                   juce::Justification::centred, false);

        // The switch: label over two chips.
        const float switchX = faderW + 20.0f;
        const Chip env = figureChip("ENV", true);
        const Chip gate = figureChip("GATE", false);
        // The switch column is as wide as its widest chip, and the caption and each chip are
        // centred in it.
        const float switchW = std::max(chipWidth(env), chipWidth(gate));
        drawCaption(g, "MODE", switchX + switchW / 2.0f, 0.0f);
        drawChip(g, env, {switchX + (switchW - chipWidth(env)) / 2.0f, captionHeight() + 3.0f});
        // The second chip sits below the caption, a 3-pt gap, the first chip and another 3-pt gap.
        drawChip(g, gate,
                 {switchX + (switchW - chipWidth(gate)) / 2.0f, captionHeight() + 6.0f + chipHeight()});

        const float legendX = switchX + switchW + 20.0f;
        const juce::String captions[] = {"ORANGE LINE = THE CAP",
                                         juce::String::fromUTF8("READOUT = 0\xE2\x80\x93"
                                                                "100 TRAVEL"),
                                         "DRAG THE TRACK, NOT THE CAP"};
        const juce::Colour dots[] = {Palette::accent(), Palette::accentSoft(), Palette::dim()};
        for (int i = 0; i < 3; ++i)
            drawLegend(g, dots[i], captions[i], {legendX, static_cast<float>(i) * (legendHeight() + 5.0f)});
    }

private:
    static juce::Font readoutFont() { return mono(9.0f, FontWeight::regular); }
};

class HpfFigure final : public OstrelManualFigure
{
public:
    float heightForWidth(float) const override
    {
        // Four chips with three 3-pt gaps, or the three-line legend column if that is taller.
        return std::max(4.0f * chipHeight() + 3.0f * 3.0f, legendColumnHeight(3));
    }

    void paint(juce::Graphics& g) override
    {
        float y = 0.0f;
        for (const char* n : {"0", "1", "2", "3"})
        {
            // Only the "0" chip is lit.
            drawChip(g, figureChip(n, n[0] == '0'), {0.0f, y});
            y += chipHeight() + 3.0f;
        }
        // Legends start 16 pt past 40, the minimum chip width figureChip sets.
        const float x = 40.0f + 16.0f;
        const juce::String captions[] = {
            juce::String::fromUTF8("0 \xE2\x80\x94 LOW BOOST, +5 DB SHELF"),
            juce::String::fromUTF8("1 \xE2\x80\x94 FLAT"),
            juce::String::fromUTF8("2 \xC2\xB7 3 \xE2\x80\x94 CUT AT 250 / 520 HZ")};
        const juce::Colour dots[] = {Palette::accent(), Palette::label(), Palette::dim()};
        for (int i = 0; i < 3; ++i)
            drawLegend(g, dots[i], captions[i], {x, static_cast<float>(i) * (legendHeight() + 5.0f)});
    }
};

} // namespace

// Each factory returns a new figure that the caller owns.
std::unique_ptr<OstrelManualFigure> layoutFigure()
{
    return std::make_unique<LayoutFigure>();
}
std::unique_ptr<OstrelManualFigure> signalPathFigure()
{
    return std::make_unique<SignalPathFigure>();
}
std::unique_ptr<OstrelManualFigure> headerFigure()
{
    return std::make_unique<HeaderFigure>();
}
std::unique_ptr<OstrelManualFigure> controlsFigure()
{
    return std::make_unique<ControlsFigure>();
}
std::unique_ptr<OstrelManualFigure> hpfFigure()
{
    return std::make_unique<HpfFigure>();
}

} // namespace q51
