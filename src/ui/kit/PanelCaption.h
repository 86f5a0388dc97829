#pragma once

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// The caption over a fader or a switch: 10 pt semibold condensed, kerning 0.5, on one line,
// sitting on the bottom of a 14-pt band.
struct PanelCaption
{
    static constexpr float band = 14.0f;

    static juce::Font font();
    static float width(const juce::String& text);
    // A caption too wide shrinks to this share of its size before it is cut.
    static constexpr float minimumScale = 0.7f;

    // Draws `text` centred on the bottom of `band` (a rectangle 14 pt high), shrunk and then cut
    // short when too wide.
    static void draw(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> band);
};

} // namespace q51
