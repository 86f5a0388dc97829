#pragma once

#include <bit>
#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/support/LayerCache.h"

namespace q51
{

// A front-panel widget: a face of a known size, drawn inside bounds that reach a little further
// (`bleed`) so that shadows, glows and outlines are not clipped. Only the face takes the mouse.
// Layouts place the face (`place`); paint() draws relative to face().
class PanelWidget : public juce::Component
{
public:
    explicit PanelWidget(juce::BorderSize<int> bleed = juce::BorderSize<int>(3)) : bleed_(bleed) {}

    // The face's natural size in points.
    virtual juce::Point<float> faceSize() const = 0;

    // Puts the face at `area` (in the parent's coordinates).
    void place(juce::Rectangle<float> area)
    {
        const auto outer = bleed_.addedTo(area.getSmallestIntegerContainer());
        face_ = area.translated(static_cast<float>(-outer.getX()), static_cast<float>(-outer.getY()));
        setBounds(outer);
    }

    // The face in this component's coordinates.
    juce::Rectangle<float> face() const { return face_; }

    // Within the face, as the component's own mouse settings say (a block that only frames its
    // controls lets presses between them through).
    bool hitTest(int x, int y) override
    {
        return face_.contains(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) &&
               juce::Component::hitTest(x, y);
    }

protected:
    void setBleed(juce::BorderSize<int> bleed) { bleed_ = bleed; }

private:
    juce::BorderSize<int> bleed_;
    juce::Rectangle<float> face_;
};

} // namespace q51
