/*
 * Builds the manual's serif fonts from DejaVu Serif data embedded in the program, at the requested
 * point height.
 */
#include "ui/manual/ManualFonts.h"

#include <Q51Resources.h>

namespace q51::ManualFonts
{

juce::Font serif(float points, bool italic)
{
    using namespace Q51Resources;
    // Function-local statics: each typeface is created once on first call, and later calls share
    // it.
    static const auto upright =
        juce::Typeface::createSystemTypefaceFor(DejaVuSerif_ttf, static_cast<size_t>(DejaVuSerif_ttfSize));
    static const auto slanted = juce::Typeface::createSystemTypefaceFor(
        DejaVuSerifItalic_ttf, static_cast<size_t>(DejaVuSerifItalic_ttfSize));
    return juce::Font(italic ? slanted : upright).withPointHeight(points);
}

} // namespace q51::ManualFonts
