#pragma once

#include <optional>
#include <span>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/SizedView.h"

namespace q51
{

// A row that shares the width it is given among its children in proportion to their ideal
// widths, `spacing` apart, so that together they fill it exactly; every child gets the row's full
// height. It does not own its children. Main thread only.
class StretchRow final : public juce::Component, public SizedView
{
public:
    explicit StretchRow(float spacing) : spacing_(spacing) {}

    // Adds a child (a SizedView measures itself; any other component by its current size).
    void add(juce::Component& child);

    // The widths the children get for a proposed width: their ideal widths scaled by
    // k = (W − gaps) / their sum; unchanged when no finite width is proposed, there are no
    // children or their ideal widths sum to 0. A width too small for the gaps gives every child
    // 0, never a negative width.
    static std::vector<double> idealWidths(std::span<const double> ideals,
                                           std::optional<double> proposedWidth, double spacing);

    // The row's size for a proposal: the proposed width and height when given; else the ideal
    // widths plus gaps, and the tallest child measured at its width.
    juce::Point<float> sizeThatFits(std::optional<float> width, std::optional<float> height) const;

    // The rectangle of each child within `bounds`.
    std::vector<juce::Rectangle<float>> placements(juce::Rectangle<float> bounds) const;

    juce::Point<float> idealSize() const override { return sizeThatFits(std::nullopt, std::nullopt); }
    float heightForWidth(float width) const override { return sizeThatFits(width, std::nullopt).y; }
    void resized() override;

private:
    std::vector<double> childIdeals() const;

    float spacing_;
    std::vector<juce::Component*> children_;
};

} // namespace q51
