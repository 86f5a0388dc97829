/*
 * Checks the built-in factory sound list: its size, order and unique names, the exact-match
 * category lookup, which patches gate the amp, some spot values, and that each patch survives an
 * encode and decode through JSON. The helper reduces a patch list to its names so that order can
 * be compared in one assertion.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/FactoryPatches.h"

namespace q51
{
namespace
{

// Keeps the order of the input list, so a comparison with it also checks the order of the patches.
std::vector<std::string> names(const std::vector<Patch>& patches)
{
    std::vector<std::string> out;
    for (const Patch& p : patches)
        out.push_back(p.name);
    return out;
}

TEST(FactoryPatches, EighteenUniquelyNamedSoundsInFourCategories)
{
    const auto& f = factoryPatches();
    ASSERT_EQ(f.patches.size(), 18u);
    EXPECT_EQ(f.patches.front().name, "LUSH STRINGS");
    EXPECT_EQ(f.patches.back().name, "GLASS LEAD");
    // The categories container has 18 entries and none under the default patch name.
    EXPECT_EQ(f.categories.size(), 18u);
    EXPECT_EQ(f.categories.count("INIT STRINGS"), 0u);

    std::set<std::string> unique;
    for (const Patch& p : f.patches)
    {
        EXPECT_TRUE(unique.insert(p.name).second) << p.name;
        // No factory patch sets ts, which is also why the encoded objects below have no "ts" key.
        EXPECT_FALSE(p.ts) << p.name;
    }
    // The four category counts add to 18, the length of the patch list.
    EXPECT_EQ(factoryPatchesInCategory("PAD").size(), 6u);
    EXPECT_EQ(factoryPatchesInCategory("BASS").size(), 4u);
    EXPECT_EQ(factoryPatchesInCategory("LEAD").size(), 4u);
    EXPECT_EQ(factoryPatchesInCategory("KEYS").size(), 4u);
}

TEST(FactoryPatches, CategoriesKeepListOrderAndMatchExactly)
{
    EXPECT_EQ(names(factoryPatchesInCategory("PAD")),
              (std::vector<std::string>{"LUSH STRINGS", "HOLLOW PAD", "PWM STRINGS", "DREAM DRONE",
                                        "VELVET CHOIR", "TIDE SWEEP PAD"}));
    EXPECT_EQ(names(factoryPatchesInCategory("LEAD")),
              (std::vector<std::string>{"SOFT BRASS", "RES LEAD", "PWM LEAD", "GLASS LEAD"}));
    // Matching is exact: a different case, a trailing space, the empty string and the default
    // patch name all find nothing.
    for (const char* other : {"pad", "", "PAD ", "INIT STRINGS"})
        EXPECT_TRUE(factoryPatchesInCategory(other).empty()) << other;
}

TEST(FactoryPatches, OnlyFunkOrganGates)
{
    for (const Patch& p : factoryPatches().patches)
    {
        if (p.name == "FUNK ORGAN")
        {
            EXPECT_EQ(p.vcaMode, 1);
            EXPECT_EQ(p.vcaLevel, 0.08);
        }
        else
            EXPECT_EQ(p.vcaMode, 0) << p.name;
    }
}

TEST(FactoryPatches, SpotValuesAndUntouchedDefaults)
{
    const auto& list = factoryPatches().patches;
    // The fixed indices 15 and 4 tie this test to the order of the list, so reordering the factory
    // patches breaks it.
    const Patch& acid = list[15];
    ASSERT_EQ(acid.name, "ACID BASS");
    EXPECT_EQ(acid.vcfRes, 0.75);
    EXPECT_EQ(acid.pattern,
              (std::vector<std::int64_t>{36, 36, 48, 36, -1, 36, 51, 36, 36, -1, 48, 36, 39, 39, -1, 46}));
    EXPECT_EQ(acid.seqGate, 0.35);
    EXPECT_EQ(acid.lfoRate, Patch{}.lfoRate) << "fields not listed keep the default";

    const Patch& sparkle = list[4];
    ASSERT_EQ(sparkle.name, "SPARKLE KEYS");
    EXPECT_EQ(sparkle.chorus, 2) << "keeps the default chorus";
    EXPECT_EQ(sparkle.dcoRange, 2);
}

TEST(FactoryPatches, EveryPatchRoundTripsThroughJSON)
{
    for (const Patch& p : factoryPatches().patches)
    {
        const auto text = p.encode();
        ASSERT_TRUE(text) << p.name;
        const auto object = nlohmann::json::parse(*text);
        EXPECT_FALSE(object.contains("ts")) << p.name;
        // Optional fields are left out of the JSON when they are unset, so only the two sequenced
        // patches carry the sequence keys and only the two delayed patches carry the delay keys.
        const bool sequenced = p.name == "JUNO BASS" || p.name == "ACID BASS";
        for (const char* key : {"pattern", "seqTempo", "seqGate"})
            EXPECT_EQ(object.contains(key), sequenced) << p.name << " " << key;
        const bool delayed = p.name == "PWM LEAD" || p.name == "GLASS LEAD";
        for (const char* key : {"dlyOn", "dlyTime", "dlyFeedback", "dlyLevel"})
            EXPECT_EQ(object.contains(key), delayed) << p.name << " " << key;
        // Decoding the encoded text must give back a patch equal to the original in every field.
        EXPECT_EQ(Patch::decode(*text), p) << p.name;
    }
}

} // namespace
} // namespace q51
