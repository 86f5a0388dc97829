#pragma once

#include <juce_graphics/juce_graphics.h>

#include "ui/support/FixedColours.h"
#include "ui/support/Palette.h"

namespace q51
{

// The field manual's fixed neutral colours, opaque sRGB: the palette's where they share its values.
struct OstrelManualShade
{
    static juce::Colour page() { return Palette::background(); }          // page background
    static juce::Colour card() { return Palette::sectionFill(); }         // entry cards
    static juce::Colour well() { return FixedColours::manualWell(); }     // the search field
    static juce::Colour rule() { return Palette::slate(); }               // hairlines and outlines
    static juce::Colour bright() { return FixedColours::manualBright(); } // headings, labels, strong text
    static juce::Colour dim() { return FixedColours::manualDim(); }       // secondary text and glyphs
    static juce::Colour faint() { return FixedColours::manualFaint(); }   // entry numbers, placeholder
    static juce::Colour body() { return FixedColours::manualBody(); }     // paragraph text
};

// The manual's three accent colours, chosen by whoever builds the pages.
struct OstrelManualInk
{
    juce::Colour accent;     // entry titles, the wordmark's hyphen, focus
    juce::Colour accentSoft; // links; background of search hits
    juce::Colour onAccent;   // text of search hits
};

} // namespace q51
