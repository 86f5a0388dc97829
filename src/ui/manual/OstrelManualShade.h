#pragma once

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// The field manual's fixed neutral colours, opaque sRGB.
struct OstrelManualShade
{
    static juce::Colour page() { return juce::Colour(0xff131417); }   // page background
    static juce::Colour card() { return juce::Colour(0xff1e2126); }   // entry cards
    static juce::Colour well() { return juce::Colour(0xff0a0b0d); }   // the search field
    static juce::Colour rule() { return juce::Colour(0xff33373e); }   // hairlines and outlines
    static juce::Colour bright() { return juce::Colour(0xffe9e6df); } // headings, labels, strong text
    static juce::Colour dim() { return juce::Colour(0xff8a8f97); }    // secondary text and glyphs
    static juce::Colour faint() { return juce::Colour(0xff565b63); }  // entry numbers, placeholder
    static juce::Colour body() { return juce::Colour(0xffa4a9b1); }   // paragraph text
};

// The manual's three accent colours, chosen by whoever builds the pages.
struct OstrelManualInk
{
    juce::Colour accent;     // entry titles, the wordmark's hyphen, focus
    juce::Colour accentSoft; // links; background of search hits
    juce::Colour onAccent;   // text of search hits
};

} // namespace q51
