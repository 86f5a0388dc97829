/*
 * Tests the forgiving readers for stored sounds. mergeJSONObjects overlays one JSON object on
 * another, recursing into nested objects. decodePatchLeniently returns the strict decode when the
 * text is a complete patch. Otherwise it keeps the base patch's value, by default that of Patch{},
 * wherever a field is missing or has a value of the wrong kind. decodePatchList reads a JSON array
 * one element at a time, drops elements that are not objects and keeps the order of the rest.
 */
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/FactoryPatches.h"
#include "core/LenientDecoding.h"

namespace q51
{
namespace
{

using nlohmann::json;

// Starts from a factory patch and adds a timestamp and a glide, so the stored object carries
// optional keys that the default patch lacks.
json storedSound()
{
    Patch p = factoryPatches().patches.at(1); // carries a sequence
    p.name = "MY BASS";
    p.ts = 1700000000.5;
    p.glide = 0.3;
    return *p.toJSON();
}

TEST(MergeJSONObjects, OverlayWinsAndNestedObjectsMerge)
{
    const json base = {{"a", 1}, {"b", {{"x", 1}, {"y", 2}}}};
    const json overlay = {{"b", {{"y", 3}}}, {"c", nullptr}};
    const json merged = mergeJSONObjects(base, overlay);
    EXPECT_EQ(merged, (json{{"a", 1}, {"b", {{"x", 1}, {"y", 3}}}, {"c", nullptr}}));
    // The merge builds a new object and leaves both of its arguments unchanged.
    EXPECT_EQ(base, (json{{"a", 1}, {"b", {{"x", 1}, {"y", 2}}}})) << "arguments untouched";

    // An object replaces a non-object and the other way round; null overwrites.
    EXPECT_EQ(mergeJSONObjects(json{{"a", 1}}, json{{"a", {{"z", 1}}}}), (json{{"a", {{"z", 1}}}}));
    EXPECT_EQ(mergeJSONObjects(json{{"a", {{"z", 1}}}}, json{{"a", 2}}), (json{{"a", 2}}));
    EXPECT_EQ(mergeJSONObjects(json{{"a", 1}}, json{{"a", nullptr}}), (json{{"a", nullptr}}));
}

TEST(LenientDecoding, CompletePatchComesBackExactlyAsStored)
{
    const json stored = storedSound();
    const auto p = decodePatchLeniently(stored.dump());
    ASSERT_TRUE(p);
    // A complete object goes through the strict path, so ts and every other stored field come back
    // unchanged.
    EXPECT_EQ(*p, *Patch::fromJSON(stored));
    EXPECT_EQ(p->name, "MY BASS");
    EXPECT_EQ(p->ts, std::optional<double>(1700000000.5));
}

TEST(LenientDecoding, EmptyObjectGivesTheBase)
{
    // With no fields to read, the result is the base patch itself: Patch{} when no base is given,
    // or the base that is passed.
    EXPECT_EQ(decodePatchLeniently("{}"), Patch{});
    Patch base;
    base.name = "BASE";
    base.dlyOn = 1;
    EXPECT_EQ(decodePatchLeniently("{}", base), base);
}

// Each case: an edit of a complete stored sound, and what the salvaged patch then differs in.
struct SalvageCase
{
    const char* what;
    // Edits a copy of the stored object in place.
    std::function<void(json&)> damage;
    std::function<void(Patch&)> expected; // applied to the undamaged stored patch
};

TEST(LenientDecoding, SalvageTable)
{
    const Patch init;
    // Here the base is the default patch. A required field that is missing, null or of the wrong
    // kind takes its default value. A bad optional field such as glide or dlyTime ends up unset,
    // because Patch{} leaves it unset. A bad element in the pattern drops the whole pattern, not
    // just that step.
    const SalvageCase cases[] = {
        {"vcfFreq missing", [](json& o) { o.erase("vcfFreq"); }, [&](Patch& p) { p.vcfFreq = init.vcfFreq; }},
        {"vcfFreq null", [](json& o) { o["vcfFreq"] = nullptr; },
         [&](Patch& p) { p.vcfFreq = init.vcfFreq; }},
        {"name a number", [](json& o) { o["name"] = 5; }, [&](Patch& p) { p.name = init.name; }},
        {"dlyTime a string", [](json& o) { o["dlyTime"] = "long"; }, [](Patch& p) { p.dlyTime.reset(); }},
        {"glide null", [](json& o) { o["glide"] = nullptr; }, [](Patch& p) { p.glide.reset(); }},
        {"pattern holds a string", [](json& o) { o["pattern"][3] = "C3"; },
         [](Patch& p) { p.pattern.reset(); }},
        {"vcaMode a string", [](json& o) { o["vcaMode"] = "GATE"; },
         [&](Patch& p) { p.vcaMode = init.vcaMode; }},
        {"several at once",
         [](json& o)
         {
             o.erase("envA");
             // hpf must be a whole number, so 1.5 is refused and hpf takes its default value.
             o["hpf"] = 1.5;
             o["smpRoot"] = "C";
             // The unusable smpRoot and the unknown junk key leave the expected patch unchanged.
             o["junk"] = {{"deep", json::array({1})}};
         },
         [&](Patch& p)
         {
             p.envA = init.envA;
             p.hpf = init.hpf;
         }},
    };
    const json stored = storedSound();
    for (const SalvageCase& c : cases)
    {
        // Each case damages its own copy, so the edits of earlier cases do not carry over.
        json damaged = stored;
        c.damage(damaged);
        Patch expected = *Patch::fromJSON(stored);
        c.expected(expected);
        const auto p = decodePatchLeniently(damaged.dump());
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(*p, expected) << c.what;
    }
}

TEST(LenientDecoding, SalvageFillsFromTheGivenBase)
{
    Patch base;
    base.name = "FALLBACK";
    base.vcfFreq = 0.9;
    base.arpOn = 1;
    // name 7 and arpOn "yes" are unusable, so the base's FALLBACK and 1 stay. vcfFreq is absent,
    // so the base's 0.9 stays. Only envA 0.1 and chorus 0 come from the text.
    const auto p = decodePatchLeniently(R"({"name": 7, "envA": 0.1, "arpOn": "yes", "chorus": 0})", base);
    ASSERT_TRUE(p);
    Patch expected = base;
    expected.envA = 0.1;
    expected.chorus = 0;
    EXPECT_EQ(*p, expected);
}

TEST(LenientDecoding, BytesThatAreNoObjectGiveNone)
{
    for (const char* text : {"", "garbage", "[]", "[{}]", "5", "\"text\"", "null", "true", "{\"name\":"})
        EXPECT_FALSE(decodePatchLeniently(text)) << text;

    // Nesting 5000 levels deep yields none instead of a patch or a crash.
    const std::string deep = "{\"x\":" + std::string(5000, '[') + std::string(5000, ']') + "}";
    EXPECT_FALSE(decodePatchLeniently(deep));
}

TEST(LenientDecoding, BaseThatCannotEncodeGivesNoneOnlyWhenNeeded)
{
    Patch broken;
    broken.vcfFreq = std::numeric_limits<double>::infinity();
    // The infinite vcfFreq stops the base from being encoded, so the salvage path, which needs the
    // base, gives none. A complete stored sound decodes strictly and never touches the base.
    EXPECT_FALSE(decodePatchLeniently("{}", broken));
    EXPECT_TRUE(decodePatchLeniently(storedSound().dump(), broken)) << "a strict decode needs no base";
}

TEST(DecodePatchList, ElementsAreReadOneByOne)
{
    json second = storedSound();
    // The string vcaMode is salvaged, so this element stays in the list with the default vcaMode
    // 0.
    second["vcaMode"] = "GATE";
    json list = json::array({storedSound(), second, storedSound()});

    const auto all = decodePatchList(list.dump());
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[1].vcaMode, 0);
    EXPECT_EQ((*all)[0], *Patch::fromJSON(storedSound()));

    // An element that is not an object is dropped, and the rest of the list still decodes.
    list[1] = 42;
    const auto skipped = decodePatchList(list.dump());
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->size(), 2u);

    // The string, null and array elements are dropped, and A and C keep their relative order.
    json named = json::array({{{"name", "A"}}, "B", nullptr, json::array(), {{"name", "C"}}});
    const auto order = decodePatchList(named.dump());
    ASSERT_TRUE(order);
    ASSERT_EQ(order->size(), 2u);
    EXPECT_EQ((*order)[0].name, "A");
    EXPECT_EQ((*order)[1].name, "C");
}

TEST(DecodePatchList, OnlyAnArrayIsAList)
{
    // A single patch object at the top level is not a list. An empty array, or an array where no
    // element survives, gives an empty list rather than none.
    EXPECT_FALSE(decodePatchList(storedSound().dump()));
    EXPECT_FALSE(decodePatchList("not json"));
    EXPECT_FALSE(decodePatchList("3"));
    const auto empty = decodePatchList("[]");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    const auto noneSurvive = decodePatchList("[1, \"x\", null]");
    ASSERT_TRUE(noneSurvive);
    EXPECT_TRUE(noneSurvive->empty());
}

} // namespace
} // namespace q51
