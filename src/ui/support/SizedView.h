#pragma once

#include <cmath>

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// A view that tells the layouts placing it how big it wants to be, in points: its ideal size when
// nothing is proposed, the least it works in, and its height when given a width.
class SizedView
{
public:
    virtual ~SizedView() = default;
    virtual juce::Point<float> idealSize() const = 0;
    // The smallest frame it still works in: below it, it is cut. Its ideal size unless it shrinks.
    virtual juce::Point<float> minimumSize() const { return idealSize(); }
    virtual float heightForWidth(float width) const
    {
        juce::ignoreUnused(width);
        return idealSize().y;
    }
};

// The size a sized view asks for, rounded up to whole points, at the origin.
inline juce::Rectangle<int> wholeSize(const SizedView& view)
{
    const auto size = view.idealSize();
    return {static_cast<int>(std::ceil(size.x)), static_cast<int>(std::ceil(size.y))};
}

} // namespace q51
