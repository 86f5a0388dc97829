/*
 * Lays out and paints a paper chart of one patch. layChart walks down the title, the wrapped
 * instruction, the optional step grid and every panel section, records each drawing step as a
 * placed mark, and keeps the final y as the height. chartFor caches that chart per width, and
 * setPatch clears the cache, so heightForWidth and paint share one layout. paint only replays the
 * marks; resized only places the optional buttons, whose widths layChart keeps clear of the
 * titles.
 */
#include "ui/overlays/PatchSheetCard.h"
#include "ui/support/PanelText.h"

#include <cmath>
#include <limits>
#include <variant>
#include <vector>

#include "core/PanelSections.h"
#include "core/ScaleType.h"
#include "dsp/SoundMappings.h"
#include "ui/support/FixedColours.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/PatchReadings.h"

namespace q51
{
namespace
{

// Row geometry in points: a fader row is label, gap, track, gap, then a right-aligned figure. The
// step grid has eight cells per row with a 4 pt gap between them.
constexpr int labelWidth = 64;
constexpr int valueWidth = 34;
constexpr int rowSpacing = 8;
constexpr int blockSpacing = 6;
constexpr int trackHeight = 8;
constexpr int gridColumns = 8;
constexpr int gridGap = 4;
constexpr int cellPadY = 3;
constexpr int titleRowPad = 8;
constexpr int titleRule = 3;
constexpr int headingPad = 3;
constexpr int headingRule = 2;
constexpr int buttonGap = 8;

const char* const instruction =
    "Set each fader on the hardware to the value shown (0\u2013100 of slider travel).";

juce::Font kicker()
{
    return withKerning(PanelFonts::condensed(11, FontWeight::bold), 2.2f);
}
juce::Font nameFont()
{
    return withKerning(PanelFonts::condensed(21, FontWeight::bold), 0.84f);
}
juce::Font instructionFont()
{
    return PanelFonts::condensed(12, FontWeight::medium);
}
juce::Font headingFont()
{
    return withKerning(PanelFonts::condensed(13, FontWeight::bold), 2.08f);
}
juce::Font labelFont()
{
    return PanelFonts::condensed(12, FontWeight::semibold);
}
juce::Font figureFont()
{
    return PanelFonts::mono(11, FontWeight::regular);
}
juce::Font positionFont()
{
    return PanelFonts::mono(12, FontWeight::bold);
}
juce::Font stepNumberFont()
{
    return PanelFonts::mono(8, FontWeight::regular);
}
juce::Font stepNoteFont()
{
    return PanelFonts::mono(11, FontWeight::bold);
}
juce::Font buttonFont()
{
    return PanelFonts::condensed(12, FontWeight::semibold);
}

// Rounds half away from zero, so 73.5 gives 74 and -2.5 gives -3.
std::optional<long long> roundedFigure(double x)
{
    return wholeWithin<long long>(x, Rounding::halfAwayFromZero);
}

juce::AttributedString wrapped(const juce::String& text, const juce::Font& font, juce::Colour colour)
{
    juce::AttributedString s;
    s.append(text, font, colour);
    s.setWordWrap(juce::AttributedString::byWord);
    return s;
}

int wrappedHeight(const juce::AttributedString& s, int width)
{
    juce::TextLayout layout;
    // Laid out at least 1 pt wide so a zero inner width still yields a height. The height is
    // rounded up so the last line isn't cut.
    layout.createLayout(s, static_cast<float>(std::max(width, 1)));
    return static_cast<int>(std::ceil(layout.getHeight()));
}

} // namespace

// A chart is a flat list of drawing steps that are already placed, so paint holds no layout logic
// and one layout can be painted many times.
struct PatchSheetCard::Chart
{
    struct Text
    {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
        juce::Rectangle<int> area;
        juce::Justification justification;
    };
    struct Rule
    {
        juce::Rectangle<int> area;
    };
    struct Words
    {
        juce::AttributedString words;
        juce::Rectangle<float> area;
    };
    struct Cell
    {
        juce::Rectangle<float> area;
    };
    // A fader's bar: its track and how much of it is filled (0…2 of the track's width).
    struct Track
    {
        juce::Rectangle<float> area;
        double fill;
    };
    using Mark = std::variant<Text, Rule, Words, Cell, Track>;

    // Kept in drawing order: later marks paint over earlier ones, which is why each step cell
    // comes before its two texts.
    std::vector<Mark> marks;
    int height = 0;
};

PatchSheetCard::PatchSheetCard(Patch patch, std::function<void()> onExport, std::function<void()> onClose)
    : patch_(std::move(patch)), chart_(std::make_unique<Chart>())
{
    // A button is made only when its action is given. renderImage builds a card with neither, so
    // the exported image shows no buttons.
    if (onExport)
    {
        // "PNG ↓": the arrow is drawn, the condensed font has none.
        export_ = std::make_unique<StyledTextButton>(
            "PNG",
            TextButtonStyle{buttonFont(), Palette::paper(), Palette::paperInk(), std::nullopt, 4.0f, 10.0f,
                            7.0f, ButtonSymbol::arrowDown, 0.6f},
            std::move(onExport));
        addAndMakeVisible(*export_);
    }
    if (onClose)
    {
        close_ = std::make_unique<StyledTextButton>("CLOSE",
                                                    TextButtonStyle{buttonFont(), Palette::paperInk(),
                                                                    Palette::paperRule2(), std::nullopt, 4.0f,
                                                                    10.0f, 7.0f, ButtonSymbol::none, 0.6f},
                                                    std::move(onClose));
        addAndMakeVisible(*close_);
    }
}

PatchSheetCard::~PatchSheetCard() = default;

void PatchSheetCard::setPatch(Patch patch)
{
    // An equal patch keeps the cached chart and skips the repaint.
    if (patch == patch_) return;
    patch_ = std::move(patch);
    // Clears the cache so the next chartFor lays the new patch out, even at the same width.
    chartWidth_ = -1;
    repaint();
}

const PatchSheetCard::Chart& PatchSheetCard::chartFor(int width) const
{
    // Lays out again only when the width differs from the cached one. The members are mutable so
    // the const heightForWidth can fill the cache.
    if (chartWidth_ != width)
    {
        *chart_ = layChart(width);
        chartWidth_ = width;
        ++chartsLaid_;
    }
    return *chart_;
}

juce::Colour PatchSheetCard::mutedInk()
{
    return FixedColours::patchSheetMutedInk();
}

std::optional<long long> PatchSheetCard::faderFigure(double value)
{
    // For example, 0.735 becomes 73.5, which rounds to 74; a value of 1.2 prints as 120.
    return roundedFigure(value * 100.0);
}

std::optional<std::string> PatchSheetCard::switchPosition(const SwitchDef& def, double value)
{
    // Truncation picks the option. With three options, 2.7 gives options[2], and 3.0 or NaN give
    // none. -0.5 truncates to -0, which passes the check and gives options[0].
    const double index = std::trunc(value);
    if (!(index >= 0.0) || index >= static_cast<double>(def.options.size())) return std::nullopt;
    return std::string(def.options[static_cast<std::size_t>(index)]);
}

long long PatchSheetCard::tempoFigure(const Patch& patch)
{
    // The default tempo is used both when the patch has no tempo and when its mapped BPM can't be
    // rounded.
    constexpr auto fallback = static_cast<long long>(sound::defaultTempoBpm);
    if (!patch.seqTempo) return fallback;
    return roundedFigure(sound::tempoBpm(*patch.seqTempo)).value_or(fallback);
}

long long PatchSheetCard::gateFigure(const Patch& patch)
{
    // 0.25 gives 25. A gate that can't be rounded falls back to 50, like an absent one.
    if (!patch.seqGate) return 50;
    return roundedFigure(*patch.seqGate * 100.0).value_or(50);
}

bool PatchSheetCard::showsSequence(const Patch& patch)
{
    // Only a pattern with at least one step of 0 or more gets a block; an empty or all-negative
    // pattern is left off the sheet.
    if (!patch.pattern) return false;
    for (auto step : *patch.pattern)
        if (step >= 0) return true;
    return false;
}

int PatchSheetCard::heightForWidth(int width) const
{
    return chartFor(width).height;
}

void PatchSheetCard::paint(juce::Graphics& g)
{
    for (const auto& mark : chartFor(getWidth()).marks)
    {
        if (const auto* t = std::get_if<Chart::Text>(&mark))
        {
            g.setFont(t->font);
            g.setColour(t->colour);
            // Drawn with ellipses when the text is too long, so a long patch name stops short of
            // the buttons.
            g.drawText(t->text, t->area, t->justification, true);
        }
        else if (const auto* rule = std::get_if<Chart::Rule>(&mark))
        {
            g.setColour(Palette::paperInk());
            g.fillRect(rule->area);
        }
        else if (const auto* words = std::get_if<Chart::Words>(&mark))
            words->words.draw(g, words->area);
        else if (const auto* cell = std::get_if<Chart::Cell>(&mark))
        {
            g.setColour(Palette::paperRule().withMultipliedAlpha(0.5f));
            g.fillRoundedRectangle(cell->area, 3.0f);
        }
        else if (const auto* track = std::get_if<Chart::Track>(&mark))
        {
            // The saved state is restored at the end of the scope, so the rounded clip doesn't
            // carry over to later marks.
            juce::Graphics::ScopedSaveState saved(g);
            juce::Path clip;
            clip.addRoundedRectangle(track->area, 2.0f);
            g.reduceClipRegion(clip);
            g.setColour(Palette::paperRule());
            g.fillRect(track->area);
            g.setColour(Palette::paperInk());
            // The fill is clipped to the rounded track, so any fill above 1 shows as a full bar.
            // For example, a fill of 1.5 on a 270-wide track draws 405 wide, and only 270 of it
            // shows.
            g.fillRect(track->area.withWidth(static_cast<float>(track->fill * track->area.getWidth())));
        }
    }
}

void PatchSheetCard::resized()
{

    // The buttons stand at the trailing end of the title row, centred on its two titles.
    const int titleHeight = roundedLineHeight(kicker()) + 2 + roundedLineHeight(nameFont());
    // The buttons go right to left from the padded edge, with CLOSE outermost, and each step moves
    // left by the button's width plus buttonGap.
    int right = getWidth() - padding;
    for (auto* button : {close_.get(), export_.get()})
    {
        if (button == nullptr) continue;
        const int w = button->naturalWidth(), h = button->naturalHeight();
        // Centred on the two-title block: a titleHeight of 40 and a 26-high button put the button
        // 7 below the top padding.
        button->setBounds(right - w, padding + (titleHeight - h) / 2, w, h);
        right -= w + buttonGap;
    }
}

PatchSheetCard::Chart PatchSheetCard::layChart(int width) const
{
    Chart chart;
    // Clamped at 0 so a card narrower than twice the padding lays out without negative widths.
    const int inner = std::max(width - 2 * padding, 0);
    const int x = padding;
    int y = padding;

    const auto text = [&](const juce::String& s, const juce::Font& font, juce::Colour colour,
                          juce::Rectangle<int> area, juce::Justification just) {
        chart.marks.emplace_back(Chart::Text{s, font, colour, area, just});
    };
    const auto rule = [&](int top, int height) {
        chart.marks.emplace_back(Chart::Rule{{x, top, inner, height}});
    };
    const auto heading = [&](const juce::String& title)
    {
        const int h = roundedLineHeight(headingFont());
        text(title, headingFont(), Palette::paperAccent(), {x, y, inner, h},
             juce::Justification::centredLeft);
        y += h + headingPad;
        // The rule takes the last 2 pt of the 3 pt pad, leaving 1 pt between the heading text and
        // its underline.
        rule(y - headingRule, headingRule);
    };

    // Title row and its rule.
    const int kickerHeight = roundedLineHeight(kicker()), nameHeight = roundedLineHeight(nameFont());
    // Leaves room at the row's end for each button present plus its gap, matching resized. For
    // example, inner 384 with two 60-wide buttons gives 248.
    int titleWidth = inner;
    for (auto* button : {export_.get(), close_.get()})
        if (button != nullptr) titleWidth -= button->naturalWidth() + buttonGap;
    text("PATCH SHEET", kicker(), Palette::paperAccent(), {x, y, titleWidth, kickerHeight},
         juce::Justification::centredLeft);
    text(juceString(patch_.name), nameFont(), Palette::paperInk(),
         {x, y + kickerHeight + 2, titleWidth, nameHeight}, juce::Justification::centredLeft);
    y += kickerHeight + 2 + nameHeight + titleRowPad;
    // The title rule likewise fills the last 3 pt of the 8 pt pad below the name.
    rule(y - titleRule, titleRule);
    y += spacing;

    // Instruction.
    const auto words = wrapped(juce::String::fromUTF8(instruction), instructionFont(), mutedInk());
    const int wordsHeight = wrappedHeight(words, inner);
    chart.marks.emplace_back(Chart::Words{words, juce::Rectangle<int>(x, y, inner, wordsHeight).toFloat()});
    y += wordsHeight;

    // Sequence.
    if (showsSequence(patch_))
    {
        // Spacing is added before each block, not after, so the last row is followed only by the
        // bottom padding.
        y += spacing;
        heading("SEQ PATTERN");
        y += blockSpacing;
        const int tempoHeight = roundedLineHeight(figureFont());
        text("TEMPO " + juce::String(tempoFigure(patch_)) + juce::String::fromUTF8(" BPM \u00b7 GATE ") +
                 juce::String(gateFigure(patch_)),
             figureFont(), Palette::paperInk(), {x, y, inner, tempoHeight}, juce::Justification::centredLeft);
        y += tempoHeight + blockSpacing;

        // Each cell holds a step-number line over a note line, padded 3 pt above and below.
        const int cellHeight =
            roundedLineHeight(stepNumberFont()) + roundedLineHeight(stepNoteFont()) + 2 * cellPadY;
        // Eight columns share the width left after seven gaps: inner 384 gives (384 − 28) / 8 =
        // 44.5 pt per cell.
        const float cellWidth = static_cast<float>(inner - (gridColumns - 1) * gridGap) / gridColumns;
        const auto& steps = *patch_.pattern;
        // There are always sixteen cells in two rows. Steps past the pattern's end read as -1, and
        // steps after the sixteenth are not shown.
        for (int i = 0; i < 16; ++i)
        {
            const int row = i / gridColumns, column = i % gridColumns;
            const juce::Rectangle<float> cell(static_cast<float>(x) + column * (cellWidth + gridGap),
                                              static_cast<float>(y + row * (cellHeight + gridGap)), cellWidth,
                                              static_cast<float>(cellHeight));
            chart.marks.emplace_back(Chart::Cell{cell});
            const auto e = i < static_cast<int>(steps.size()) ? steps[static_cast<std::size_t>(i)] : -1;
            // The texts sit in the cell rounded to whole points and shrunk by the vertical pad;
            // the number takes the top line and the note takes the rest.
            auto area = cell.toNearestInt().reduced(0, cellPadY);
            text(juce::String(i + 1), stepNumberFont(), mutedInk(),
                 area.removeFromTop(roundedLineHeight(stepNumberFont())), juce::Justification::centred);
            const auto note = readings::stepNote(e);
            // A step without a note shows a muted middle dot instead of a note name.
            text(note ? juceString(noteName(*note)) : juce::String::fromUTF8("\u00b7"), stepNoteFont(),
                 note ? Palette::paperAccent() : mutedInk(), area, juce::Justification::centred);
        }
        y += 2 * cellHeight + gridGap;
    }

    // One block per panel section.
    for (const auto& section : panelSections())
    {
        y += spacing;
        heading(juceString(section.title));
        const int rowHeight = roundedLineHeight(labelFont());
        for (const auto& slider : section.sliders)
        {
            y += blockSpacing;
            const double v = patch_.value(slider.id);
            text(juceString(slider.label), labelFont(), Palette::paperInk(), {x, y, labelWidth, rowHeight},
                 juce::Justification::centredLeft);
            const int trackX = x + labelWidth + rowSpacing;
            // The track takes what the row leaves after the label, the figure and two gaps: inner
            // 384 gives 384 − 64 − 34 − 16 = 270.
            const int trackWidth = std::max(inner - labelWidth - valueWidth - 2 * rowSpacing, 0);
            // Centred on the label line: a 15 pt row puts the 8 pt track 3 pt down, because the
            // integer halving drops the odd point.
            const juce::Rectangle<float> track(static_cast<float>(trackX),
                                               static_cast<float>(y + (rowHeight - trackHeight) / 2),
                                               static_cast<float>(trackWidth), trackHeight);
            // Non-finite and negative values draw an empty track, and the fill is capped at 2.
            const double fill = std::isfinite(v) ? std::max(v, 0.0) : 0.0;
            chart.marks.emplace_back(Chart::Track{track, std::min(fill, 2.0)});
            const auto figure = faderFigure(v);
            // A value that can't be printed shows an em dash in place of the figure.
            text(figure ? juce::String(*figure) : juce::String::fromUTF8("\u2014"), figureFont(),
                 Palette::paperInk(), {trackX + trackWidth + rowSpacing, y, valueWidth, rowHeight},
                 juce::Justification::centredRight);
            y += rowHeight;
        }
        for (const auto& sw : section.switches)
        {
            y += blockSpacing;
            text(juceString(sw.label), labelFont(), Palette::paperInk(), {x, y, labelWidth, rowHeight},
                 juce::Justification::centredLeft);
            const auto position = switchPosition(sw, patch_.value(sw.id));
            // The position name spans the rest of the row after the label. An index out of range
            // shows an em dash.
            text(position ? juceString(*position) : juce::String::fromUTF8("\u2014"), positionFont(),
                 Palette::paperAccent(),
                 {x + labelWidth + rowSpacing, y, inner - labelWidth - rowSpacing, rowHeight},
                 juce::Justification::centredLeft);
            y += rowHeight;
        }
    }
    chart.height = y + padding;
    return chart;
}

} // namespace q51
