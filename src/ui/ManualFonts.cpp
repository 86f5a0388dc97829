/*
 * Builds the platform's default serif font at the given size, upright or italic.
 */
#include "ui/ManualFonts.h"

namespace q51::ManualFonts
{

juce::Font serif(float points, bool italic)
{
    juce::Font f(juce::Font::getDefaultSerifFontName(), points,
                 italic ? juce::Font::italic : juce::Font::plain);
    return f;
}

} // namespace q51::ManualFonts
