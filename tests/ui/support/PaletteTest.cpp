#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "ui/support/Palette.h"

namespace q51
{
namespace
{

// Each row of the table is an accessor of its own, under a name of its own, over a colour of its
// own; the next test checks that colour against the row's bytes.
TEST(Palette, EachRowIsOneAccessorUnderOneNameOverOneColour)
{
    std::set<std::string_view> names;
    std::set<const juce::Colour& (*)()> accessors;
    std::set<const juce::Colour*> colours;
    ASSERT_FALSE(Palette::entries().empty());
    for (const auto& e : Palette::entries())
    {
        SCOPED_TRACE(std::string(e.name));
        EXPECT_FALSE(e.name.empty());
        EXPECT_TRUE(names.insert(e.name).second) << "a name given twice";
        EXPECT_TRUE(accessors.insert(e.colour).second) << "an accessor in two rows";
        EXPECT_TRUE(colours.insert(&e.colour()).second) << "two accessors read one colour";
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
