#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include <juce_graphics/juce_graphics.h>

namespace q51
{

// An opaque sRGB colour from three components in 0...1.
juce::Colour makeColor(double red, double green, double blue);

struct PaletteEntry;

// The panel's 38 named colours. Each entry is built once, on first use, from its bytes; entries that
// share a value stay separate so that a view names the one for its role. Safe from any thread.
struct Palette
{
    static const juce::Colour& background();
    static const juce::Colour& slate();
    static const juce::Colour& sectionFill();
    static const juce::Colour& sectionEdge();
    static const juce::Colour& graphite();
    static const juce::Colour& bright();
    static const juce::Colour& silver();
    static const juce::Colour& label();
    static const juce::Colour& steel();
    static const juce::Colour& dim();
    static const juce::Colour& accent();
    static const juce::Colour& accentSoft();
    static const juce::Colour& litText();
    static const juce::Colour& brass();
    static const juce::Colour& brassText();
    static const juce::Colour& displayFill();
    static const juce::Colour& displayEdge();
    static const juce::Colour& red();
    static const juce::Colour& carbon();
    static const juce::Colour& chipEdge();
    static const juce::Colour& chipFill();
    static const juce::Colour& track();
    static const juce::Colour& tick();
    static const juce::Colour& capTop();
    static const juce::Colour& capMid();
    static const juce::Colour& capLow();
    static const juce::Colour& capEdge();
    static const juce::Colour& cream();
    static const juce::Colour& creamShade();
    static const juce::Colour& peach();
    static const juce::Colour& peachShade();
    static const juce::Colour& ebony();
    static const juce::Colour& ebonyShade();
    static const juce::Colour& paper();
    static const juce::Colour& paperInk();
    static const juce::Colour& paperAccent();
    static const juce::Colour& paperRule();
    static const juce::Colour& paperRule2();

    // Every entry in declared order: its name, accessor and bytes.
    static std::span<const PaletteEntry> entries();
};

struct PaletteEntry
{
    std::string_view name;
    const juce::Colour& (*colour)();
    std::uint8_t red, green, blue;
};

} // namespace q51
