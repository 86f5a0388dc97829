#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "ui/support/Palette.h"

namespace q51
{
namespace
{

// Every accessor, as the views name them: each must be in the palette's table, once.
const std::vector<std::pair<std::string_view, const juce::Colour& (*)()>>& accessors()
{
    static const std::vector<std::pair<std::string_view, const juce::Colour& (*)()>> all{
        {"background", Palette::background},
        {"slate", Palette::slate},
        {"sectionFill", Palette::sectionFill},
        {"sectionEdge", Palette::sectionEdge},
        {"graphite", Palette::graphite},
        {"bright", Palette::bright},
        {"silver", Palette::silver},
        {"label", Palette::label},
        {"steel", Palette::steel},
        {"dim", Palette::dim},
        {"accent", Palette::accent},
        {"accentSoft", Palette::accentSoft},
        {"litText", Palette::litText},
        {"brass", Palette::brass},
        {"brassText", Palette::brassText},
        {"displayFill", Palette::displayFill},
        {"displayEdge", Palette::displayEdge},
        {"red", Palette::red},
        {"carbon", Palette::carbon},
        {"chipEdge", Palette::chipEdge},
        {"chipFill", Palette::chipFill},
        {"track", Palette::track},
        {"tick", Palette::tick},
        {"capTop", Palette::capTop},
        {"capMid", Palette::capMid},
        {"capLow", Palette::capLow},
        {"capEdge", Palette::capEdge},
        {"cream", Palette::cream},
        {"creamShade", Palette::creamShade},
        {"peach", Palette::peach},
        {"peachShade", Palette::peachShade},
        {"ebony", Palette::ebony},
        {"ebonyShade", Palette::ebonyShade},
        {"paper", Palette::paper},
        {"paperInk", Palette::paperInk},
        {"paperAccent", Palette::paperAccent},
        {"paperRule", Palette::paperRule},
        {"paperRule2", Palette::paperRule2},
    };
    return all;
}

TEST(Palette, EveryAccessorIsOneRowOfTheTableInItsOrder)
{
    const auto table = Palette::entries();
    ASSERT_EQ(table.size(), accessors().size());
    std::set<std::string_view> names;
    for (std::size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE(std::string(table[i].name));
        EXPECT_TRUE(names.insert(table[i].name).second) << "a name given twice";
        EXPECT_EQ(table[i].name, accessors()[i].first);
        EXPECT_EQ(table[i].colour, accessors()[i].second);
    }
}

TEST(Palette, EveryEntryIsOpaqueAndKeepsItsBytes)
{
    for (const auto& e : Palette::entries())
    {
        SCOPED_TRACE(std::string(e.name));
        const auto& c = e.colour();
        EXPECT_EQ(c.getRed(), e.red); // the float conversion lands back on the byte
        EXPECT_EQ(c.getGreen(), e.green);
        EXPECT_EQ(c.getBlue(), e.blue);
        EXPECT_TRUE(c.isOpaque());
        EXPECT_EQ(&e.colour(), &c) << "made once";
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
