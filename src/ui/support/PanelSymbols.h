#pragma once

#include <optional>
#include <string_view>

#include <juce_graphics/juce_graphics.h>

#include "ui/support/PanelFonts.h"

namespace q51
{

// The system symbols the panel shows, drawn here as strokes sized like a glyph of the font size.
enum class Symbol
{
    chevronDown,
    chevronLeft,
    chevronRight,
    xmark,
    magnifyingGlass,
    recordingTape,
    icloudAndArrowUp
};

// The symbol of a system name ("chevron.down", "xmark", …); none for a name the panel never uses.
std::optional<Symbol> symbolNamed(std::string_view name);

// The symbol's own box at a font size of `points`: its width and height, in points.
juce::Point<float> symbolSize(Symbol symbol, float points);

// The symbol as a filled outline in its box (top-left at 0, 0); heavier weights stroke thicker.
juce::Path symbolPath(Symbol symbol, float points, FontWeight weight = FontWeight::regular);

// Draws the symbol centred in `area`.
void drawSymbol(juce::Graphics& g, Symbol symbol, juce::Rectangle<float> area, float points,
                FontWeight weight, juce::Colour colour);

} // namespace q51
