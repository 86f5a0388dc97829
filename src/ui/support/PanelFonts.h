#pragma once

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// Weights the panel asks for; each maps to the nearest face embedded in the binary.
enum class FontWeight
{
    regular,
    medium,
    semibold,
    bold,
    heavy
};

// The panel's three families, embedded at build time: Roboto Condensed for the condensed system
// font (it has no SemiBold face, so semibold draws Medium), for the monospaced design Noto Mono
// at the regular and medium weights of the readouts (its open zero never reads as an eight at
// 9 pt on a 1× screen; JetBrains Mono's dotted one does) and JetBrains Mono's SemiBold, Bold and
// ExtraBold above them and Roboto for the plain system font. Sizes are in points: the em of the face, as on
// the panel's original platform, not JUCE's ascent-plus-descent height. Characters a face lacks
// (the sharp sign, arrows, math and box symbols) are drawn from DejaVu Sans (PanelTypeface), so
// no text ever shows a missing-glyph box.
// Main thread (JUCE fonts are not shared across threads).
struct PanelFonts
{
    static juce::Font condensed(float points, FontWeight weight = FontWeight::regular);
    static juce::Font mono(float points, FontWeight weight = FontWeight::regular);
    static juce::Font plain(float points, FontWeight weight = FontWeight::regular);
};

// The font with `points` of extra space after every character.
juce::Font withKerning(juce::Font font, float points);

} // namespace q51
