/*
 * Splits a row's width among its children in proportion to their ideal widths. childIdeals()
 * gathers those widths, and idealWidths() scales them to the width left after the gaps.
 * placements() turns the scaled widths into rectangles of full height, and resized() rounds them
 * to whole points. sizeThatFits() measures each child's height at its scaled width.
 */
#include "ui/kit/StretchRow.h"

#include <cmath>
#include <numeric>

namespace q51
{

namespace
{
juce::Point<float> idealOf(const juce::Component& c)
{
    if (auto* sized = dynamic_cast<const SizedView*>(&c)) return sized->idealSize();
    return c.getLocalBounds().toFloat().getBottomRight();
}

float heightOf(const juce::Component& c, float width)
{
    // A component that is not a SizedView keeps its current height at any width.
    if (auto* sized = dynamic_cast<const SizedView*>(&c)) return sized->heightForWidth(width);
    return static_cast<float>(c.getHeight());
}
} // namespace

void StretchRow::add(juce::Component& child)
{
    children_.push_back(&child);
    addAndMakeVisible(child);
}

std::vector<double> StretchRow::idealWidths(std::span<const double> ideals,
                                            std::optional<double> proposedWidth, double spacing)
{
    std::vector<double> widths(ideals.begin(), ideals.end());
    const double sum = std::accumulate(widths.begin(), widths.end(), 0.0);
    // A sum that is NaN also fails `sum > 0`, so the ideals come back unscaled.
    if (!proposedWidth || !std::isfinite(*proposedWidth) || widths.empty() || !(sum > 0.0)) return widths;
    const double gaps = spacing * static_cast<double>(std::max<std::ptrdiff_t>(std::ssize(widths) - 1, 0));
    // For example, ideals 40 and 60, a proposed width of 210 and spacing 5 leave 205 after one
    // gap. Then k = 2.05 and the widths are 82 and 123, which fill exactly 210 with the gap.
    const double k = std::max(0.0, (*proposedWidth - gaps) / sum);
    for (auto& w : widths)
        w *= k;
    return widths;
}

std::vector<double> StretchRow::childIdeals() const
{
    std::vector<double> ideals;
    for (auto* c : children_)
        ideals.push_back(static_cast<double>(idealOf(*c).x));
    return ideals;
}

juce::Point<float> StretchRow::sizeThatFits(std::optional<float> width, std::optional<float> height) const
{
    const auto ideals = childIdeals();
    const auto widths = idealWidths(ideals, width ? std::optional<double>(*width) : std::nullopt, spacing_);
    float tallest = 0.0f;
    for (size_t i = 0; i < children_.size(); ++i)
        tallest = std::max(tallest, heightOf(*children_[i], static_cast<float>(widths[i])));
    float w = 0.0f;
    if (width)
        w = *width;
    else
    {
        w = static_cast<float>(std::accumulate(widths.begin(), widths.end(), 0.0));
        if (!children_.empty()) w += spacing_ * static_cast<float>(children_.size() - 1);
    }
    return {w, height ? *height : tallest};
}

std::vector<juce::Rectangle<float>> StretchRow::placements(juce::Rectangle<float> bounds) const
{
    const auto widths = idealWidths(childIdeals(), static_cast<double>(bounds.getWidth()), spacing_);
    std::vector<juce::Rectangle<float>> out;
    double x = bounds.getX();
    for (const double w : widths)
    {
        out.emplace_back(static_cast<float>(x), bounds.getY(), static_cast<float>(w), bounds.getHeight());
        // The running x carries fractions forward, so the rounding in resized() does not add up
        // along the row.
        x += w + spacing_;
    }
    return out;
}

void StretchRow::resized()
{
    const auto places = placements(getLocalBounds().toFloat());
    for (size_t i = 0; i < children_.size(); ++i)
    {
        // Whole points from the running edges, so rounding never opens or closes a gap.
        const auto& r = places[i];
        const int left = juce::roundToInt(r.getX());
        const int right = juce::roundToInt(r.getRight());
        children_[i]->setBounds(left, juce::roundToInt(r.getY()), std::max(0, right - left),
                                juce::roundToInt(r.getHeight()));
    }
}

} // namespace q51
