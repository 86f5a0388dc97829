/*
 * Pins down the strict JSON form of a patch and of a saved sequencer pattern. Encoding writes only
 * the fields that are set and fails when a double is not finite. Decoding needs every field the
 * default patch writes, each with a value of the right kind: integer fields take only whole values
 * that fit in 64 bits, float fields also take integers, a null optional field counts as unset, and
 * unknown keys are ignored. fromJSON on a parsed object and decode on its text must reach the same
 * verdict.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/Patch.h"
#include "core/SavedPattern.h"

namespace q51
{
namespace
{

using nlohmann::json;

// The default patch has no infinite or NaN values, so its toJSON result is dereferenced without a
// check. Each decode case starts from a fresh copy of this object.
json defaultObject()
{
    return *Patch{}.toJSON();
}

TEST(PatchJSON, DefaultPatchEncodesToItsTwentyFiveKeysAndBack)
{
    const auto text = Patch{}.encode();
    ASSERT_TRUE(text);
    const json object = json::parse(*text);
    // 25 keys are the fields the default patch sets. The optional fields, ts among them, are unset
    // and so left out.
    EXPECT_EQ(object.size(), 25u);
    EXPECT_EQ(object["name"], "INIT STRINGS");
    // Integer fields are written as JSON integers and float fields as floats, even when the float
    // has a whole value.
    EXPECT_TRUE(object["dcoRange"].is_number_integer());
    EXPECT_TRUE(object["vcfFreq"].is_number_float());
    EXPECT_FALSE(object.contains("ts"));
    EXPECT_EQ(Patch::decode(*text), Patch{});
}

TEST(PatchJSON, EveryOptionalFieldRoundTrips)
{
    Patch p;
    p.name = "ÉCHO — 雨";
    p.ts = 1712345678.25;
    for (const char* key : {"chorusVoice", "arpOn", "arpMode", "arpRange", "subOn", "dlyOn", "soloOn",
                            "tiltDest", "smpLoop", "smpOn"})
        p.setValue(key, 1);
    for (const char* key : {"dlyTime", "dlyFeedback", "dlyLevel", "glide", "tiltAmt", "dcoSpread", "vcfDrive",
                            "seqTempo", "seqGate", "smpFine", "smpWow", "smpGrit", "smpWander"})
        p.setValue(key, 0.1 + 0.2); // not exactly representable as a short decimal
    // The smallest int64 in the pattern and the largest in dcoRange test the extremes of the
    // integer fields.
    p.pattern = std::vector<std::int64_t>{36, -1, 48, std::numeric_limits<std::int64_t>::min()};
    p.smpName = "tape loop \"7\"";
    p.smpRoot = 64;
    p.smpLoopA = 1e-300;
    p.smpLoopB = 0.75;
    p.dcoRange = std::numeric_limits<std::int64_t>::max();

    const auto text = p.encode();
    ASSERT_TRUE(text);
    // 25 default keys plus ts, the 10 integer and 13 float options, pattern, smpName, smpRoot,
    // smpLoopA and smpLoopB make 25 + 29 = 54.
    EXPECT_EQ(json::parse(*text).size(), 54u);
    const auto back = Patch::decode(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);
}

TEST(PatchJSON, NonFiniteDoubleFailsToEncode)
{
    for (const char* key : {"vcfFreq", "glide"})
    {
        Patch p;
        p.setValue(key, std::numeric_limits<double>::infinity());
        // Infinity fails whether it is in a field the default sets, such as vcfFreq, or in an
        // optional one, such as glide.
        EXPECT_FALSE(p.encode()) << key;
    }
    Patch p;
    p.ts = std::nan("");
    EXPECT_FALSE(p.toJSON());
    // One patch that cannot be encoded makes the whole list fail, not just its own element.
    EXPECT_FALSE(encodePatchList({Patch{}, p}));
}

TEST(PatchJSON, PatchListEncodesInOrder)
{
    Patch second;
    second.name = "TWO";
    const auto text = encodePatchList({Patch{}, second});
    ASSERT_TRUE(text);
    const json list = json::parse(*text);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]["name"], "TWO");
}

struct DecodeCase
{
    const char* what;
    std::function<void(json&)> edit;
    bool decodes;
};

TEST(PatchJSON, DecoderRulesTable)
{
    // Integers must be whole and fit in int64, so 1.5, 2^63 and 1e19 fail while 2.0 and the exact
    // float -2^63 pass. Float fields accept any integer, even 2^64 - 1. A missing, null or wrongly
    // typed required field fails, and a null optional field decodes as unset.
    const DecodeCase cases[] = {
        {"vcfFreq missing", [](json& o) { o.erase("vcfFreq"); }, false},
        {"name missing", [](json& o) { o.erase("name"); }, false},
        {"chorus missing", [](json& o) { o.erase("chorus"); }, false},
        {"vcfFreq null", [](json& o) { o["vcfFreq"] = nullptr; }, false},
        {"vcfFreq a string", [](json& o) { o["vcfFreq"] = "0.5"; }, false},
        {"vcfFreq a bool", [](json& o) { o["vcfFreq"] = true; }, false},
        {"name a number", [](json& o) { o["name"] = 5; }, false},
        {"name null", [](json& o) { o["name"] = nullptr; }, false},
        {"dcoRange 1.5", [](json& o) { o["dcoRange"] = 1.5; }, false},
        {"dcoRange 2^63", [](json& o) { o["dcoRange"] = 9223372036854775808ULL; }, false},
        {"dcoRange 1e19", [](json& o) { o["dcoRange"] = 1e19; }, false},
        {"dcoRange a string", [](json& o) { o["dcoRange"] = "1"; }, false},
        {"glide a string", [](json& o) { o["glide"] = "0.2"; }, false},
        {"arpOn fractional", [](json& o) { o["arpOn"] = 0.5; }, false},
        {"arpOn an array", [](json& o) { o["arpOn"] = json::array({1}); }, false},
        {"pattern holds a fraction",
         [](json& o) {
             o["pattern"] = json::array({36, 36.5});
         },
         false},
        {"pattern holds a string",
         [](json& o) {
             o["pattern"] = json::array({36, "x"});
         },
         false},
        {"pattern holds null",
         [](json& o) {
             o["pattern"] = json::array({36, nullptr});
         },
         false},
        {"pattern an object", [](json& o) { o["pattern"] = json::object(); }, false},
        {"smpName a number", [](json& o) { o["smpName"] = 3; }, false},
        {"ts a string", [](json& o) { o["ts"] = "yesterday"; }, false},
        {"dcoRange 2.0", [](json& o) { o["dcoRange"] = 2.0; }, true},
        {"vcfFreq an integer", [](json& o) { o["vcfFreq"] = 1; }, true},
        {"vcfFreq a huge integer", [](json& o) { o["vcfFreq"] = 18446744073709551615ULL; }, true},
        {"dcoRange -2^63 as float", [](json& o) { o["dcoRange"] = -9223372036854775808.0; }, true},
        {"glide null", [](json& o) { o["glide"] = nullptr; }, true},
        {"pattern null", [](json& o) { o["pattern"] = nullptr; }, true},
        {"pattern empty", [](json& o) { o["pattern"] = json::array(); }, true},
        {"pattern with 2.0",
         [](json& o) {
             o["pattern"] = json::array({2.0, -1});
         },
         true},
        {"unknown key", [](json& o) { o["volume"] = "loud"; }, true},
        {"unknown nested key",
         [](json& o) {
             o["extra"] = json{{"a", json::array({1, 2})}};
         },
         true},
    };
    for (const DecodeCase& c : cases)
    {
        json object = defaultObject();
        c.edit(object);
        EXPECT_EQ(Patch::fromJSON(object).has_value(), c.decodes) << c.what;
        EXPECT_EQ(Patch::decode(object.dump()).has_value(), c.decodes) << c.what;
    }
}

TEST(PatchJSON, DecodedValuesAreWhatTheTextHolds)
{
    json object = defaultObject();
    object["dcoRange"] = 2.0;
    object["glide"] = nullptr;
    object["volume"] = 11;
    object["pattern"] = json::array({2.0, -1});
    const auto p = Patch::fromJSON(object);
    ASSERT_TRUE(p);
    // The float 2.0 in an integer field decodes as the integer 2, in the pattern as well.
    EXPECT_EQ(p->dcoRange, 2);
    EXPECT_FALSE(p->glide);
    EXPECT_EQ(p->pattern, (std::vector<std::int64_t>{2, -1}));

    Patch expected;
    expected.dcoRange = 2;
    expected.pattern = std::vector<std::int64_t>{2, -1};
    EXPECT_EQ(*p, expected) << "the unknown key leaves no trace";
}

TEST(PatchJSON, NoDefaultFillsAGap)
{
    json object = defaultObject();
    const auto p = Patch::fromJSON(object);
    ASSERT_TRUE(p);
    // Optional keys absent from the text stay unset and take no default.
    EXPECT_FALSE(p->subOn);
    EXPECT_FALSE(p->dlyTime);
    EXPECT_FALSE(p->pattern);
    EXPECT_FALSE(p->smpName);
}

TEST(PatchJSON, TextThatIsNoPatchObjectFailsToDecode)
{
    // Only text that is one complete JSON object with every required key decodes, so a truncated
    // object, a bare name object and two objects in a row all fail.
    for (const char* text :
         {"", "not json", "[]", "5", "\"INIT\"", "null", "{", "{\"name\": \"A\"}", "{} {}"})
        EXPECT_FALSE(Patch::decode(text)) << text;
}

TEST(PatchJSON, DeeplyNestedTextIsRefusedWithoutCrashing)
{
    // 100000 levels of nesting must give none rather than exhaust the stack.
    const std::string deep = "{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_FALSE(Patch::decode(deep));
}

TEST(SavedPatternJSON, RoundTripsAndRequiresAllThreeKeys)
{
    const SavedPattern p{{36, -1, 48}, 0.44, 0.35};
    const auto text = p.encode();
    ASSERT_TRUE(text);
    EXPECT_EQ(SavedPattern::decode(*text), p);

    // Extra keys are ignored, and an empty steps array is a valid pattern.
    const auto empty = SavedPattern::decode(R"({"steps": [], "tempo": 0.4, "gate": 0.5, "other": 1})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->steps.empty());
    EXPECT_EQ(empty->tempo, 0.4);
    EXPECT_EQ(empty->gate, 0.5);

    // Decoding fails if any of steps, tempo or gate is missing or of the wrong kind, if a step is
    // fractional, if gate is null, or if the text is anything other than a single object.
    for (const char* text : {
             R"({"steps": [1], "tempo": 0.4})",
             R"({"steps": [1], "gate": 0.4})",
             R"({"tempo": 0.4, "gate": 0.5})",
             R"({"steps": [1.5], "tempo": 0.4, "gate": 0.5})",
             R"({"steps": "1", "tempo": 0.4, "gate": 0.5})",
             R"({"steps": [1], "tempo": "fast", "gate": 0.5})",
             R"({"steps": [1], "tempo": 0.4, "gate": null})",
             R"([{"steps": [1], "tempo": 0.4, "gate": 0.5}])",
             "null",
         })
        EXPECT_FALSE(SavedPattern::decode(text)) << text;

    // A NaN tempo makes encode return none, as with a patch.
    EXPECT_FALSE((SavedPattern{{}, std::nan(""), 0.5}.encode()));
}

} // namespace
} // namespace q51
