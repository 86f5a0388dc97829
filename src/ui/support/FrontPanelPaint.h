#pragma once

#include <initializer_list>

#include <juce_gui_basics/juce_gui_basics.h>

// Drawing pieces the front panel's widgets share: one line of fitted text, vertical gradients,
// shadows and glows, outlines kept inside their shape. Main thread (they draw with JUCE fonts).
namespace q51::frontPaint
{

// One line of text in `area`: shrunk uniformly down to `minScale` of the font's size when it does
// not fit, then cut with an ellipsis (the kit's line fitting).
void fittedText(juce::Graphics& g, const juce::String& text, const juce::Font& font,
                juce::Rectangle<float> area, juce::Justification justification, float minScale = 1.0f);

// The width of one line of text, kerning included.
float textWidth(const juce::Font& font, const juce::String& text);

// Fills `shape` with evenly spaced colours from the top to the bottom of `area`.
void fillVertical(juce::Graphics& g, const juce::Path& shape, juce::Rectangle<float> area,
                  std::initializer_list<juce::Colour> colours);

// A soft shadow of `shape`: blurred by `radius` points and moved by `offset`.
void shadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius,
            juce::Point<float> offset = {});

// A 1-pt outline of which only the half inside `shape` shows, as a stroke clipped to its shape.
void innerOutline(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float width = 1.0f);

// A rectangle with continuous rounded corners.
juce::Path rounded(juce::Rectangle<float> r, float radius);
// A rectangle with only its two bottom corners rounded (continuous).
juce::Path roundedBottom(juce::Rectangle<float> r, float radius);

} // namespace q51::frontPaint
