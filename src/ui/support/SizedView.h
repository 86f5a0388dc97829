#pragma once

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// A view that tells the layouts placing it how big it wants to be, in points: its ideal size when
// nothing is proposed, and its height when given a width.
class SizedView
{
public:
    virtual ~SizedView() = default;
    virtual juce::Point<float> idealSize() const = 0;
    virtual float heightForWidth(float width) const
    {
        juce::ignoreUnused(width);
        return idealSize().y;
    }
};

} // namespace q51
