/*
 * Draws a titled front-panel block and places its controls. The constructor adds the Plate child
 * first, and Plate paints the rounded plate, caption and optional fader rails through a layer
 * cache. setContent stores a PanelStack and runs resized at once. resized gives the plate the full
 * bounds and places the stack inside contentArea less the insets. titleHeight and contentArea
 * serve both painting and layout, so the caption and the controls always agree on where the title
 * strip ends.
 */
#include "ui/frontpanel/JunoBlock.h"

#include <bit>

#include "ui/support/FixedColours.h"
#include "ui/support/FrontPanelPaint.h"
#include "ui/support/JunoWidgetMaths.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{
namespace
{
juce::Font titleFont()
{
    return withKerning(PanelFonts::mono(9.0f, FontWeight::semibold), 2.4f);
}
// The strip's padding above and below the caption and at its sides; titleHeight adds titleTop and
// titleBottom to the font's height.
constexpr float titleTop = 9.0f, titleBottom = 3.0f, titleSide = 10.0f;
} // namespace

// Collects every rail into one path and strokes it once with butt caps, so each line ends exactly
// at the area's edges; with rows of zero or less the path stays empty.
void paintFaderRails(juce::Graphics& g, juce::Rectangle<float> area, int rows)
{
    juce::Path lines;
    for (int k = 1; k <= rows; ++k)
    {
        // railLineY gives an offset within the height, so the area's top is added to it.
        const float y = area.getY() + static_cast<float>(junoMaths::railLineY(k, rows, area.getHeight()));
        lines.startNewSubPath(area.getX(), y);
        lines.lineTo(area.getRight(), y);
    }
    g.setColour(FixedColours::blockRule().withAlpha(0.5f));
    g.strokePath(lines,
                 juce::PathStrokeType(0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

JunoBlock::JunoBlock(juce::String title, JunoTier tier, bool rails)
    : PanelWidget(juce::BorderSize<int>(1)), title_(std::move(title)), tier_(tier), rails_(rails)
{
    // Presses on the plate and caption are the panel's (its long press opens the menu).
    setInterceptsMouseClicks(false, true);
    // Added before any owned control, so the plate stays beneath the controls that own() adds
    // later.
    addAndMakeVisible(plate_);
}

JunoBlock::Plate::Plate(JunoBlock& block) : block_(block)
{
    // The plate takes no presses at all, so they fall through to whatever lies under it.
    setInterceptsMouseClicks(false, false);
}

void JunoBlock::setContent(PanelStack stack, juce::Justification placement, PanelStack::Insets insets)
{
    content_ = std::make_unique<PanelStack>(std::move(stack));
    placement_ = placement;
    insets_ = insets;
    // Places the stack at once, in case the block already has its size.
    resized();
}

float JunoBlock::titleHeight() const
{
    return titleTop + titleFont().getHeight() + titleBottom;
}

juce::Rectangle<float> JunoBlock::contentArea() const
{
    // For example, with a face 120 tall and a font 11 tall, titleHeight is 23 and the area keeps
    // 120 − 23 − 12 = 85 after 6 px of padding on each side.
    return face().withTrimmedTop(titleHeight()).reduced(contentPadding);
}

void JunoBlock::Plate::paint(juce::Graphics& g)
{
    const Look look{block_.face(), block_.title(), block_.titleHeight(),
                    block_.hasRails() ? std::optional(block_.contentArea()) : std::nullopt};
    look_.draw(g, getLocalBounds(), look, paintPlate);
}

void JunoBlock::Plate::paintPlate(juce::Graphics& g, const Look& look)
{
    const auto f = look.face;
    const auto titleHeight = look.titleHeight;
    const auto plate = frontPaint::rounded(f, 10.0f);
    g.setColour(Palette::sectionFill());
    g.fillPath(plate);

    g.setColour(Palette::label());
    // Takes the top titleHeight of the face, moves 10 px in from each side, then trims the
    // vertical padding so the box is exactly one font height.
    const auto strip = f.withHeight(titleHeight)
                           .reduced(titleSide, 0.0f)
                           .withTrimmedTop(titleTop)
                           .withTrimmedBottom(titleBottom);
    frontPaint::fittedText(g, look.title, titleFont(), strip, juce::Justification::centredLeft, 0.7f);

    // Rails start 26 px below the content area's top and run in 9 rows.
    if (look.railsArea) paintFaderRails(g, look.railsArea->withTrimmedTop(railsInset), railRows);

    // The outline reuses the fill's path and is stroked last, so it lies over the fill and the
    // rails.
    g.setColour(Palette::slate());
    g.strokePath(plate, juce::PathStrokeType(1.0f));
}

void JunoBlock::resized()
{
    plate_.setBounds(getLocalBounds());
    if (!content_) return;
    const auto area = contentArea();
    // Insets narrow the content area: an area 100 wide with left 4 and right 6 places the stack in
    // 90.
    content_->place({area.getX() + insets_.left, area.getY() + insets_.top,
                     area.getWidth() - insets_.left - insets_.right,
                     area.getHeight() - insets_.top - insets_.bottom},
                    placement_);
}

} // namespace q51
