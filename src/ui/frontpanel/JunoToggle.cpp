/*
 * Draws and drives an option switch whose lit cell comes from mapping selected() through the
 * option values. The vertical form has a caption over a lever column with one cell per row, and
 * the lever's offset eases toward the lit row. The horizontal form is a row of text-sized cells
 * without caption or lever. Painting goes through one layer cache keyed by the Look of face, lit
 * index and lever offset. Picks go out through pick as an option's value.
 */
#include "ui/frontpanel/JunoToggle.h"

#include "ui/support/PanelGestures.h"
#include <bit>

#include "ui/support/FrontPanelPaint.h"
#include "ui/support/JunoWidgetMaths.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"
#include "ui/support/ShownOnScreen.h"

namespace q51
{
namespace
{
juce::Font captionFont()
{
    return withKerning(PanelFonts::condensed(8.0f, FontWeight::semibold), 0.48f);
}
juce::Font cellFont(bool current)
{
    return PanelFonts::condensed(9.0f, current ? FontWeight::bold : FontWeight::semibold);
}
} // namespace

JunoToggle::JunoToggle(Options options, std::function<int()> selected, std::function<void(int)> pick)
    : o_(std::move(options)), selected_(std::move(selected)), pick_(std::move(pick)),
      lever_([this] { repaint(); })
{
}

float JunoToggle::captionHeight() const
{
    // A horizontal switch has no caption, so leverColumn and the vertical geometry take no height
    // for it.
    return o_.horizontal ? 0.0f : captionFont().getHeight();
}

// The 10 points of padding match the 5 points paintCell trims from each side of a horizontal
// cell's text area.
float JunoToggle::cellWidth(int index) const
{
    // Sized for the bold face of a lit cell, so that the row keeps its width whichever cell is lit.
    return frontPaint::textWidth(cellFont(true), o_.options[static_cast<std::size_t>(index)]) + 10.0f;
}

// Horizontal: the cell widths plus 4 points between neighbours, so cells of 30, 24 and 36 make 98
// by 15. Vertical: the wider of the caption and the lever row (10 + 3 + cell width, 41 by
// default). That sits over caption, gap and one rowH per option, so four 16-point rows take 64.
juce::Point<float> JunoToggle::faceSize() const
{
    const int count = static_cast<int>(o_.options.size());
    if (o_.horizontal)
    {
        float w = 0;
        for (int i = 0; i < count; ++i)
            w += cellWidth(i) + (i > 0 ? 4.0f : 0.0f);
        return {w, horizontalCellHeight};
    }
    const float row = leverWidth + columnGap + o_.width;
    const float caption = frontPaint::textWidth(captionFont(), o_.label);
    return {std::max(row, caption), captionHeight() + captionGap + static_cast<float>(count) * o_.rowH};
}

// With no selected function, the value mapped is 0.
int JunoToggle::currentIndex() const
{
    return junoMaths::toggleCurrentIndex(o_.values, selected_ ? selected_() : 0);
}

// The lever row is centred on the face, with the lever at its left end, one rowH tall per option.
juce::Rectangle<float> JunoToggle::leverColumn() const
{
    const auto f = face();
    const float row = leverWidth + columnGap + o_.width;
    return {f.getCentreX() - row / 2.0f, f.getY() + captionHeight() + captionGap, leverWidth,
            static_cast<float>(o_.options.size()) * o_.rowH};
}

juce::Rectangle<float> JunoToggle::cellRect(int index) const
{
    const auto f = face();
    if (o_.horizontal)
    {
        float x = f.getX();
        // Each cell's left edge adds the widths of the cells before it plus a 4-point gap each,
        // the same sum faceSize makes.
        for (int i = 0; i < index; ++i)
            x += cellWidth(i) + 4.0f;
        return {x, f.getY(), cellWidth(index), horizontalCellHeight};
    }
    // With rowH 16, cell 2 starts 33 points below the lever column's top and is 14 points tall.
    const auto lever = leverColumn();
    // The cells repeat every rowH and sit 1 pt inside their row, level with the lever's stops.
    return {lever.getRight() + columnGap, lever.getY() + static_cast<float>(index) * o_.rowH + 1.0f, o_.width,
            o_.rowH - 2.0f};
}

void JunoToggle::paintCell(juce::Graphics& g, int index, bool current, juce::Rectangle<float> cell,
                           float minScale) const
{
    const auto shape = frontPaint::rounded(cell, 2.0f);
    // Only the lit cell is filled, and its outline takes the accent too; the others get the chip
    // edge.
    if (current)
    {
        g.setColour(Palette::accent());
        g.fillPath(shape);
    }
    frontPaint::innerOutline(g, shape, current ? Palette::accent() : Palette::chipEdge());
    g.setColour(current ? Palette::litText() : Palette::label());
    // Horizontal text keeps 5 points off each side, while vertical text uses the whole fixed-width
    // cell.
    const auto textArea = o_.horizontal ? cell.reduced(5.0f, 0.0f) : cell;
    frontPaint::fittedText(g, o_.options[static_cast<std::size_t>(index)], cellFont(current), textArea,
                           juce::Justification::centred, minScale);
}

void JunoToggle::paintLever(juce::Graphics& g, float offset) const
{
    const auto column = leverColumn();
    const auto slot = frontPaint::rounded(column, 3.0f);
    g.setColour(Palette::track());
    g.fillPath(slot);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.strokePath(slot, juce::PathStrokeType(1.0f));

    // The lever is rowH - 4 tall and the column's full width, and moves down from the column's top
    // by the eased offset.
    const juce::Rectangle<float> lever(column.getX(), column.getY() + offset, leverWidth, o_.rowH - 4.0f);
    const auto shape = frontPaint::rounded(lever, 2.0f);
    frontPaint::shadow(g, shape, juce::Colours::black.withAlpha(0.7f), 1.5f, {0.0f, 1.0f});
    frontPaint::fillVertical(g, shape, lever, {Palette::capTop(), Palette::capMid(), Palette::capLow()});
    g.setColour(Palette::capEdge());
    g.strokePath(shape, juce::PathStrokeType(1.0f));
}

void JunoToggle::paint(juce::Graphics& g)
{
    // Drawn again only when the choice or the gliding lever moves.
    const int index = shown().current;
    // A horizontal switch has no lever, so the ease is never asked to follow and the offset stays
    // 0.
    const float offset =
        o_.horizontal
            ? 0.0f
            : static_cast<float>(lever_.follow(junoMaths::leverOffset(o_.rowH, index), shownOnScreen(*this)));
    look_.draw(g, getLocalBounds(), Look{face(), index, offset},
               [this](juce::Graphics& layer, const Look& look) { paintToggle(layer, look); });
}

void JunoToggle::paintToggle(juce::Graphics& g, const Look& look) const
{
    const int count = static_cast<int>(o_.options.size());
    if (!o_.horizontal)
    {
        const auto f = look.face;
        g.setColour(Palette::label());
        frontPaint::fittedText(g, o_.label, captionFont(), f.withHeight(captionHeight()),
                               juce::Justification::centred, 0.7f);
        paintLever(g, look.offset);
    }
    for (int i = 0; i < count; ++i)
        paintCell(g, i, i == look.current, cellRect(i), o_.horizontal ? 1.0f : 0.6f);
}

// Maps the finger's height in the lever column to a row. That option's value is reported only when
// the row differs from the lit one, so a drag within a row sends nothing.
void JunoToggle::leverAt(float y)
{
    const int count = static_cast<int>(o_.options.size());
    const int index = junoMaths::leverIndexAt(y - leverColumn().getY(), o_.rowH, count);
    if (index != currentIndex() && pick_) pick_(junoMaths::toggleValueAt(o_.values, index));
}

void JunoToggle::mouseDown(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // Only a press on the vertical form's lever column starts a lever drag. Other presses are left
    // for mouseUp to treat as a cell click.
    draggingLever_ = !o_.horizontal && leverColumn().contains(e.position);
    if (draggingLever_) leverAt(e.position.y);
}

void JunoToggle::mouseDrag(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    if (draggingLever_) leverAt(e.position.y);
}

void JunoToggle::mouseUp(const juce::MouseEvent& e)
{
    if (isSecondaryClick(e)) return; // the panel's menu, nothing else
    // Releasing the lever ends the drag with no cell pick, even when the release lands on a cell.
    if (draggingLever_)
    {
        draggingLever_ = false;
        repaint();
        return;
    }
    if (e.mouseWasDraggedSinceMouseDown()) return;
    // A pick needs press and release in the same cell, and it is reported even for the lit option.
    for (int i = 0; i < static_cast<int>(o_.options.size()); ++i)
        if (cellRect(i).contains(e.position) && cellRect(i).contains(e.mouseDownPosition))
        {
            if (pick_) pick_(junoMaths::toggleValueAt(o_.values, i));
            return;
        }
}

} // namespace q51
