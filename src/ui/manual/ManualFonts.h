#pragma once

#include <juce_graphics/juce_graphics.h>

namespace q51::ManualFonts
{

// The manual's serif face (thesis, chapter numerals, closing text): DejaVu Serif, built into the
// program, upright or italic.
juce::Font serif(float points, bool italic = false);

} // namespace q51::ManualFonts
