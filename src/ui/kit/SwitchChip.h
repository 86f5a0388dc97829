#pragma once

#include <string_view>

#include <juce_graphics/juce_graphics.h>

#include "core/PanelSections.h"

namespace q51
{

// One position of a panel switch: its name in 10 pt semibold condensed (kerning 0.6) on a chip at
// least `minWidth` wide, 5 pt above and below the text; lit in the accent with dark text, unlit in
// the chip fill with label text; a 1-pt chip-edge outline on corners of radius 3.
struct SwitchChip
{
    // The gap between a switch's caption and its first chip, and between chips.
    static constexpr float spacing = 3.0f;

    // A switch's caption and position names as drawn (the definitions hold UTF-8).
    static juce::String label(const SwitchDef& def);
    static juce::StringArray options(const SwitchDef& def);

    static juce::Font font();
    static float height();
    static float width(const juce::String& text, float minWidth);
    static void draw(juce::Graphics& g, juce::Rectangle<float> chip, const juce::String& text, bool lit);
};

} // namespace q51
