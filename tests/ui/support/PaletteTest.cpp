#include <gtest/gtest.h>

#include "ui/support/Palette.h"

namespace q51
{
namespace
{

struct Entry
{
    const char* name;
    const juce::Colour& (*colour)();
    juce::uint8 red, green, blue;
};

TEST(Palette, EveryEntryIsOpaqueAndKeepsItsBytes)
{
    const Entry entries[] = {
        {"background", Palette::background, 19, 20, 23},
        {"slate", Palette::slate, 51, 55, 62},
        {"sectionFill", Palette::sectionFill, 30, 33, 38},
        {"sectionEdge", Palette::sectionEdge, 51, 55, 62},
        {"graphite", Palette::graphite, 51, 54, 60},
        {"bright", Palette::bright, 242, 243, 245},
        {"silver", Palette::silver, 200, 205, 212},
        {"label", Palette::label, 154, 161, 171},
        {"steel", Palette::steel, 109, 116, 128},
        {"dim", Palette::dim, 86, 93, 104},
        {"accent", Palette::accent, 255, 107, 44},
        {"accentSoft", Palette::accentSoft, 255, 139, 82},
        {"litText", Palette::litText, 23, 24, 26},
        {"brass", Palette::brass, 209, 164, 77},
        {"brassText", Palette::brassText, 23, 24, 26},
        {"displayFill", Palette::displayFill, 21, 6, 6},
        {"displayEdge", Palette::displayEdge, 44, 16, 16},
        {"red", Palette::red, 255, 59, 47},
        {"carbon", Palette::carbon, 35, 37, 41},
        {"chipEdge", Palette::chipEdge, 52, 55, 61},
        {"chipFill", Palette::chipFill, 32, 34, 38},
        {"track", Palette::track, 8, 9, 10},
        {"tick", Palette::tick, 61, 64, 70},
        {"capTop", Palette::capTop, 83, 87, 95},
        {"capMid", Palette::capMid, 43, 45, 50},
        {"capLow", Palette::capLow, 30, 32, 35},
        {"capEdge", Palette::capEdge, 10, 10, 11},
        {"cream", Palette::cream, 246, 245, 242},
        {"creamShade", Palette::creamShade, 222, 220, 214},
        {"peach", Palette::peach, 255, 211, 184},
        {"peachShade", Palette::peachShade, 255, 185, 140},
        {"ebony", Palette::ebony, 46, 49, 54},
        {"ebonyShade", Palette::ebonyShade, 23, 24, 27},
        {"paper", Palette::paper, 245, 242, 236},
        {"paperInk", Palette::paperInk, 28, 29, 32},
        {"paperAccent", Palette::paperAccent, 180, 71, 14},
        {"paperRule", Palette::paperRule, 220, 214, 202},
        {"paperRule2", Palette::paperRule2, 220, 214, 202},
    };
    EXPECT_EQ(std::size(entries), 38u);
    for (const auto& e : entries)
    {
        SCOPED_TRACE(e.name);
        const auto& c = e.colour();
        EXPECT_EQ(c.getRed(), e.red);
        EXPECT_EQ(c.getGreen(), e.green);
        EXPECT_EQ(c.getBlue(), e.blue);
        EXPECT_TRUE(c.isOpaque());
    }
}

TEST(Palette, EntriesOfEqualValueStayApart)
{
    EXPECT_EQ(Palette::slate(), Palette::sectionEdge());
    EXPECT_NE(&Palette::slate(), &Palette::sectionEdge());
    EXPECT_NE(&Palette::litText(), &Palette::brassText());
    EXPECT_NE(&Palette::paperRule(), &Palette::paperRule2());
    EXPECT_NE(Palette::sectionFill(), Palette::capLow());
}

} // namespace
} // namespace q51
