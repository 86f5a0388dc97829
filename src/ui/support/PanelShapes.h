#pragma once

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// Which corners of a rectangle are rounded.
enum class Corner : unsigned
{
    topLeft = 1,
    topRight = 2,
    bottomRight = 4,
    bottomLeft = 8,
    all = 15
};
constexpr Corner operator|(Corner a, Corner b)
{
    return static_cast<Corner>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(Corner set, Corner c)
{
    return (static_cast<unsigned>(set) & static_cast<unsigned>(c)) != 0;
}

// A rectangle with continuous ("squircle") corners of `radius` on the chosen corners: the curve
// eases into the straight edges over about 1.53 × radius instead of meeting them at a quarter
// circle. It is approximated by three cubic segments per corner. Where a side is too short for
// that (less than about 3 × radius), the corner falls back to a circular arc with the radius
// limited to half the shorter side, so a small shape turns into a capsule.
juce::Path roundedRect(juce::Rectangle<float> r, float radius, Corner corners = Corner::all);

// A capsule: the rectangle with fully round ends along its shorter side.
juce::Path capsule(juce::Rectangle<float> r);

// A blurred copy of `shape` in `colour`, moved by `offset`, drawn under what is painted next.
// `radius` is the blur radius in points (a Gaussian of standard deviation radius / 2); the blur
// is computed at the context's pixel scale.
void drawShadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius,
                juce::Point<float> offset = {});

// A glow: a shadow without offset, usually in a light or accent colour.
void drawGlow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius);

} // namespace q51
