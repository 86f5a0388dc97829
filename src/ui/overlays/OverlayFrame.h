#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// The card an overlay's dialog sits on: the section fill on corners of radius 8, outlined 1 pt in
// the frame's edge. Subclasses draw their content over it in paintContent(). Main thread.
class OverlayFrame : public juce::Component
{
public:
    static constexpr float cornerRadius = 8.0f;
    static juce::Colour edge(); // the fixed overlay-frame edge

    void paint(juce::Graphics& g) final;

protected:
    virtual void paintContent(juce::Graphics& g) = 0;
};

} // namespace q51
