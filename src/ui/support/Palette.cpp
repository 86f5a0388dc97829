/*
 * Supplies the panel's named colours from one constexpr table of names, accessors and byte
 * components. Each accessor returns entry<N>(), which builds a juce::Colour once from row N and
 * returns a reference to that static. entries() exposes the same table, so a caller can go from a
 * name to its accessor and bytes. Row order and the accessors' indexes must agree: the accessor
 * named in row k reads row k.
 */
#include "ui/support/Palette.h"

namespace q51
{

juce::Colour makeColor(double red, double green, double blue)
{
    // Alpha is fixed at 1, so every palette colour is opaque; the components are narrowed to float
    // because fromFloatRGBA takes floats.
    return juce::Colour::fromFloatRGBA(static_cast<float>(red), static_cast<float>(green),
                                       static_cast<float>(blue), 1.0f);
}

namespace
{
// Every entry in its declared order, with its bytes: the one table the accessors read.
constexpr std::array<PaletteEntry, 38> table{{
    {"background", &Palette::background, 19, 20, 23},
    {"slate", &Palette::slate, 51, 55, 62},
    {"sectionFill", &Palette::sectionFill, 30, 33, 38},
    {"sectionEdge", &Palette::sectionEdge, 51, 55, 62},
    {"graphite", &Palette::graphite, 51, 54, 60},
    {"bright", &Palette::bright, 242, 243, 245},
    {"silver", &Palette::silver, 200, 205, 212},
    {"label", &Palette::label, 154, 161, 171},
    {"steel", &Palette::steel, 109, 116, 128},
    {"dim", &Palette::dim, 86, 93, 104},
    {"accent", &Palette::accent, 255, 107, 44},
    {"accentSoft", &Palette::accentSoft, 255, 139, 82},
    {"litText", &Palette::litText, 23, 24, 26},
    {"brass", &Palette::brass, 209, 164, 77},
    {"brassText", &Palette::brassText, 23, 24, 26},
    {"displayFill", &Palette::displayFill, 21, 6, 6},
    {"displayEdge", &Palette::displayEdge, 44, 16, 16},
    {"red", &Palette::red, 255, 59, 47},
    {"carbon", &Palette::carbon, 35, 37, 41},
    {"chipEdge", &Palette::chipEdge, 52, 55, 61},
    {"chipFill", &Palette::chipFill, 32, 34, 38},
    {"track", &Palette::track, 8, 9, 10},
    {"tick", &Palette::tick, 61, 64, 70},
    {"capTop", &Palette::capTop, 83, 87, 95},
    {"capMid", &Palette::capMid, 43, 45, 50},
    {"capLow", &Palette::capLow, 30, 32, 35},
    {"capEdge", &Palette::capEdge, 10, 10, 11},
    {"cream", &Palette::cream, 246, 245, 242},
    {"creamShade", &Palette::creamShade, 222, 220, 214},
    {"peach", &Palette::peach, 255, 211, 184},
    {"peachShade", &Palette::peachShade, 255, 185, 140},
    {"ebony", &Palette::ebony, 46, 49, 54},
    {"ebonyShade", &Palette::ebonyShade, 23, 24, 27},
    {"paper", &Palette::paper, 245, 242, 236},
    {"paperInk", &Palette::paperInk, 28, 29, 32},
    {"paperAccent", &Palette::paperAccent, 180, 71, 14},
    {"paperRule", &Palette::paperRule, 220, 214, 202},
    {"paperRule2", &Palette::paperRule2, 220, 214, 202},
}};

// One constant per entry, built on first use from its row (entries of equal value stay apart).
template <std::size_t Index> const juce::Colour& entry()
{
    // Each Index is a separate function with its own static, so rows with the same bytes still
    // give distinct objects; C++ runs this initialiser once, even when first calls race on several
    // threads. Bytes become 0…1 by dividing by 255: 255 gives 1.0 and 0 gives 0.0.
    static const juce::Colour colour =
        makeColor(table[Index].red / 255.0, table[Index].green / 255.0, table[Index].blue / 255.0);
    return colour;
}
} // namespace

std::span<const PaletteEntry> Palette::entries()
{
    // The span views the static table itself, so it stays valid for the whole program and lists
    // the rows in the order the accessors index them.
    return table;
}

const juce::Colour& Palette::background()
{
    // Index 0 is the table's first row; each accessor below takes the next index, matching the row
    // that carries its name.
    return entry<0>();
}
const juce::Colour& Palette::slate()
{
    return entry<1>();
}
const juce::Colour& Palette::sectionFill()
{
    return entry<2>();
}
const juce::Colour& Palette::sectionEdge()
{
    return entry<3>();
}
const juce::Colour& Palette::graphite()
{
    return entry<4>();
}
const juce::Colour& Palette::bright()
{
    return entry<5>();
}
const juce::Colour& Palette::silver()
{
    return entry<6>();
}
const juce::Colour& Palette::label()
{
    return entry<7>();
}
const juce::Colour& Palette::steel()
{
    return entry<8>();
}
const juce::Colour& Palette::dim()
{
    return entry<9>();
}
const juce::Colour& Palette::accent()
{
    // Example: accent reads row 10, the one named "accent", and returns the colour built from that
    // row's three bytes.
    return entry<10>();
}
const juce::Colour& Palette::accentSoft()
{
    return entry<11>();
}
const juce::Colour& Palette::litText()
{
    return entry<12>();
}
const juce::Colour& Palette::brass()
{
    return entry<13>();
}
const juce::Colour& Palette::brassText()
{
    return entry<14>();
}
const juce::Colour& Palette::displayFill()
{
    return entry<15>();
}
const juce::Colour& Palette::displayEdge()
{
    return entry<16>();
}
const juce::Colour& Palette::red()
{
    return entry<17>();
}
const juce::Colour& Palette::carbon()
{
    return entry<18>();
}
const juce::Colour& Palette::chipEdge()
{
    return entry<19>();
}
const juce::Colour& Palette::chipFill()
{
    return entry<20>();
}
const juce::Colour& Palette::track()
{
    return entry<21>();
}
const juce::Colour& Palette::tick()
{
    return entry<22>();
}
const juce::Colour& Palette::capTop()
{
    return entry<23>();
}
const juce::Colour& Palette::capMid()
{
    return entry<24>();
}
const juce::Colour& Palette::capLow()
{
    return entry<25>();
}
const juce::Colour& Palette::capEdge()
{
    return entry<26>();
}
const juce::Colour& Palette::cream()
{
    return entry<27>();
}
const juce::Colour& Palette::creamShade()
{
    return entry<28>();
}
const juce::Colour& Palette::peach()
{
    return entry<29>();
}
const juce::Colour& Palette::peachShade()
{
    return entry<30>();
}
const juce::Colour& Palette::ebony()
{
    return entry<31>();
}
const juce::Colour& Palette::ebonyShade()
{
    return entry<32>();
}
const juce::Colour& Palette::paper()
{
    return entry<33>();
}
const juce::Colour& Palette::paperInk()
{
    return entry<34>();
}
const juce::Colour& Palette::paperAccent()
{
    return entry<35>();
}
const juce::Colour& Palette::paperRule()
{
    return entry<36>();
}
const juce::Colour& Palette::paperRule2()
{
    return entry<37>();
}

} // namespace q51
