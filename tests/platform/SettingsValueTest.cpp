/*
 * Checks the settings value codec and the typed reads. For every kind, encoding and then decoding
 * must give back an equal value. Malformed input, any truncated encoding and nesting deeper than
 * maxSettingsNesting must fail to decode. The read helpers must convert between kinds as the table
 * in the last test lays out. sampleValues is the shared corpus for the round-trip and truncation
 * tests, and nested builds values of an exact depth for the limit checks.
 */
#include "platform/SettingsValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace q51;

namespace
{
// Wraps an integer equal to depth in depth one-entry dictionaries under the key "d", so nested(2)
// is {"d": {"d": 2}} and nested(0) is the bare integer 2.
SettingsValue nested(int depth)
{
    SettingsValue v = std::int64_t{depth};
    for (int i = 0; i < depth; ++i)
        v = SettingsDictionary{{"d", v}};
    return v;
}

// One or more edge cases per kind: empty bytes and a 300-byte payload, signed zero, a denormal,
// infinity, both int64 extremes, a string whose explicit length 10 keeps the NUL and the text
// after it, a UTF-8 string, a dictionary with an empty key, and a value nested exactly at the
// limit. NaN is checked separately, with isnan, in NanRoundTripsAsNan.
std::vector<SettingsValue> sampleValues()
{
    return {
        Bytes{},
        Bytes{0, 1, 2, 0xff, 0x80},
        Bytes(300, 0xab), // length needs two LEB128 bytes
        0.0,
        -0.0,
        1.5,
        -1e300,
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::infinity(),
        true,
        false,
        0,
        -1,
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::int64_t>::max(),
        "",
        "q51.current",
        std::string("nul\0inside", 10),
        "\xc3\xa9t\xc3\xa9",
        SettingsDictionary{},
        SettingsDictionary{{"a", 1}, {"b", "two"}, {"c", Bytes{3}}, {"", true}},
        SettingsDictionary{{"outer", SettingsDictionary{{"inner", SettingsDictionary{{"x", 0.25}}}}},
                           {"y", false}},
        nested(maxSettingsNesting),
    };
}
} // namespace

TEST(SettingsValue, KindFollowsTheConstructor)
{
    EXPECT_EQ(SettingsValue(Bytes{1}).kind(), SettingsValue::Kind::bytes);
    EXPECT_EQ(SettingsValue(1.0).kind(), SettingsValue::Kind::real);
    EXPECT_EQ(SettingsValue(true).kind(), SettingsValue::Kind::boolean);
    EXPECT_EQ(SettingsValue(1).kind(), SettingsValue::Kind::integer);
    // Without a const char* constructor, a literal would take the standard pointer-to-bool
    // conversion ahead of std::string's user-defined one, so this pins the string kind.
    EXPECT_EQ(SettingsValue("text").kind(), SettingsValue::Kind::string); // not a bool
    EXPECT_EQ(SettingsValue(SettingsDictionary{}).kind(), SettingsValue::Kind::dictionary);
}

TEST(SettingsValue, EveryKindRoundTrips)
{
    for (const auto& value : sampleValues())
    {
        // A failed decode gives an empty result, so the ASSERT stops the loop before *decoded is
        // dereferenced.
        const auto decoded = decodeSettingsValue(encodeSettingsValue(value));
        ASSERT_TRUE(decoded) << "kind " << static_cast<int>(value.kind());
        EXPECT_EQ(*decoded, value);
        if (const auto* d = value.as<double>()) // -0.0 == 0.0, so check the sign too
        {
            // A NaN sample would never reach here, because the equality check above would already
            // have failed on it.
            EXPECT_EQ(std::signbit(*d), std::signbit(*decoded->as<double>()));
        }
    }
}

TEST(SettingsValue, NanRoundTripsAsNan)
{
    // Only isnan is checked, so any NaN payload that comes back passes.
    const auto decoded = decodeSettingsValue(encodeSettingsValue(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE(decoded && decoded->as<double>());
    EXPECT_TRUE(std::isnan(*decoded->as<double>()));
}

TEST(SettingsValue, MalformedInputDoesNotDecode)
{
    // The cases cover empty input, tags the decoder refuses, lengths that run past the end or
    // never terminate, an overlong length, fixed-size payloads that are too short, an out-of-range
    // bool, bytes left after a complete value, and dictionaries with a repeated key, too few
    // entries or a missing value.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        {"empty", {}},
        {"unknown tag", {9}},
        {"tag zero", {0}},
        {"bytes length past the end", {1, 5, 1, 2}},
        {"length that never ends", {1, 0x80, 0x80, 0x80}},
        {"ten-byte length", {1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}},
        {"short double", {2, 0, 0, 0}},
        {"bool of 2", {3, 2}},
        {"short integer", {4, 1, 2, 3, 4, 5, 6, 7}},
        {"trailing byte", {3, 1, 0}},
        {"dictionary count past the end", {6, 3, 1, 'a', 3, 1}},
        {"dictionary key twice", {6, 2, 1, 'a', 3, 1, 1, 'a', 3, 0}},
        {"dictionary value missing", {6, 1, 1, 'a'}},
    };
    // Every case must be refused, and the case's name goes into the failure message.
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(decodeSettingsValue(bytes)) << name;
}

TEST(SettingsValue, NestingDeeperThanTheLimitDoesNotDecode)
{
    // The limit is inclusive: depth maxSettingsNesting decodes and one level more does not.
    EXPECT_TRUE(decodeSettingsValue(encodeSettingsValue(nested(maxSettingsNesting))));
    EXPECT_FALSE(decodeSettingsValue(encodeSettingsValue(nested(maxSettingsNesting + 1))));
    // A long run of "dictionary of one entry" headers must not exhaust the stack either.
    Bytes deep;
    // 300000 bytes of repeated headers with no innermost value at all, so the decoder has to give
    // up at the nesting limit rather than follow every level.
    for (int i = 0; i < 100000; ++i)
        deep.insert(deep.end(), {6, 1, 0});
    EXPECT_FALSE(decodeSettingsValue(deep));
}

// Every strict prefix of each sample's encoding, from empty up to one byte short, must be refused,
// so no encoding has an optional tail.
TEST(SettingsValue, NoTruncationOfAnEncodingDecodes)
{
    for (const auto& value : sampleValues())
    {
        const auto bytes = encodeSettingsValue(value);
        // n stops below bytes.size(), so the full encoding, which does decode, is never tried
        // here.
        for (std::size_t n = 0; n < bytes.size(); ++n)
            EXPECT_FALSE(decodeSettingsValue(std::span(bytes.data(), n))) << "prefix " << n;
    }
}

// readDouble, readInteger and readBool always return something, falling back to 0 or false.
// readNumber and readFlag return none when the value does not convert. For example, 1e30 saturates
// to the int64 maximum, -2.75 truncates to -2, and "  -12abc" reads its leading number as -12.
// "true" and "YES" are flags but not numbers, and "nan" gives a NaN double, integer 0, no number
// and the flag false.
TEST(SettingsValue, ReadsConvertLikeUserDefaultsAndDecodingReadsRefuseTheRest)
{
    struct Case
    {
        SettingsValue value;
        double asDouble;
        std::int64_t asInteger;
        bool asBool;
        std::optional<double> asNumber; // none: the value does not decode as one
        // none: the value is not taken as a flag, as with "loud", "", bytes, dictionaries and a
        // NaN real.
        std::optional<bool> asFlag;
    };
    constexpr auto none = std::nullopt;
    const std::vector<Case> cases = {
        // value, readDouble, readInteger, readBool, readNumber, readFlag
        {2.75, 2.75, 2, true, 2.75, true},
        {-2.75, -2.75, -2, true, -2.75, true},
        {0.0, 0.0, 0, false, 0.0, false},
        {1e30, 1e30, std::numeric_limits<std::int64_t>::max(), true, 1e30, true},
        {std::numeric_limits<double>::quiet_NaN(), std::nan(""), 0, false, none, none},
        {7, 7.0, 7, true, 7.0, true},
        {0, 0.0, 0, false, 0.0, false},
        {true, 1.0, 1, true, 1.0, true},
        {false, 0.0, 0, false, 0.0, false},
        {"3.5", 3.5, 3, true, 3.5, true},
        {"  -12abc", -12.0, -12, true, -12.0, true},
        {"+4", 4.0, 4, true, 4.0, true},
        {"1e3", 1000.0, 1000, true, 1000.0, true},
        {"true", 0.0, 0, true, none, true},
        {"YES", 0.0, 0, true, none, true},
        {"no", 0.0, 0, false, none, false},
        {"0", 0.0, 0, false, 0.0, false},
        {"007", 7.0, 7, true, 7.0, true},
        {"nan", std::nan(""), 0, false, none, false},
        {"loud", 0.0, 0, false, none, none},
        {"", 0.0, 0, false, none, none},
        {Bytes{1}, 0.0, 0, false, none, none},
        {Bytes{0x40, 0x09}, 0.0, 0, false, none, none},
        {SettingsDictionary{{"a", 1}}, 0.0, 0, false, none, none},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.value.kind()));
        // EXPECT_DOUBLE_EQ never matches NaN, so NaN rows are checked with isnan instead.
        if (std::isnan(c.asDouble))
        {
            EXPECT_TRUE(std::isnan(readDouble(c.value)));
        }
        else
        {
            EXPECT_DOUBLE_EQ(readDouble(c.value), c.asDouble);
        }
        EXPECT_EQ(readInteger(c.value), c.asInteger);
        EXPECT_EQ(readBool(c.value), c.asBool);
        EXPECT_EQ(readNumber(c.value), c.asNumber);
        EXPECT_EQ(readFlag(c.value), c.asFlag);
    }
}
