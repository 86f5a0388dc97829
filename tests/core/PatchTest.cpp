/*
 * Checks Patch's key-based access: what a default patch reads, which keys count as parameters, how
 * setValue converts and stores a number, and how equality compares two patches. value() and
 * setValue() take a key as text, while the tests read and write the named fields directly so that
 * both views are checked against each other. Each case builds its own Patch, so no case depends on
 * what another wrote.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "core/Patch.h"

namespace q51
{
namespace
{

TEST(Patch, DefaultPatchReadsItsValuesAndAbsentDefaults)
{
    const Patch p;
    EXPECT_EQ(p.name, "INIT STRINGS");
    EXPECT_FALSE(p.ts);
    // Absent optional fields read a fallback that is not always zero: subOn, arpRange and smpLoop
    // are left absent by default (see the subOn write below) yet read 1.0. The other entries are
    // fields the default patch holds outright.
    const std::pair<const char*, double> cases[] = {
        {"subOn", 1.0},        {"arpRange", 1.0},    {"smpLoop", 1.0},   {"dlyTime", 0.35},
        {"dlyFeedback", 0.35}, {"dlyLevel", 0.4},    {"seqTempo", 0.4},  {"seqGate", 0.5},
        {"smpFine", 0.5},      {"glide", 0.0},       {"tiltAmt", 0.0},   {"dcoSpread", 0.0},
        {"vcfFreq", 0.55},     {"dcoRange", 1.0},    {"chorus", 2.0},    {"vcaLevel", 0.8},
        {"arpOn", 0.0},        {"chorusVoice", 0.0}, {"smpWander", 0.0}, {"lfoRate", 0.4},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_DOUBLE_EQ(p.value(key), expected) << key;
}

TEST(Patch, KeysOutsideTheParametersReadZeroWhateverTheyHold)
{
    Patch p;
    p.smpRoot = 64;
    p.smpLoopA = 0.3;
    p.smpLoopB = 0.9;
    p.smpName = "VOX";
    p.ts = 1.7e9;
    p.pattern = std::vector<std::int64_t>{60, 62};
    // Key matching is exact text: other letter cases, a trailing space and the empty key all miss.
    // Fields that exist but are not parameters (smpRoot, name, pattern) read 0 even with values
    // set above.
    for (const char* key : {"smpRoot", "smpLoopA", "smpLoopB", "smpName", "name", "ts", "pattern", "VCFFREQ",
                            "vcffreq", "", "vcfFreq "})
    {
        EXPECT_EQ(p.value(key), 0.0) << key;
        EXPECT_FALSE(Patch::isParameterKey(key)) << key;
    }
}

TEST(Patch, SetValueTruncatesIntsAndKeepsDoubles)
{
    struct Case
    {
        const char* key;
        double written;
        double readBack;
    };
    // Integer fields truncate toward zero: 2.9 becomes 2, -2.9 becomes -2, -0.7 becomes 0 and
    // 0.999 becomes 0. Double fields such as dlyTime and vcfFreq keep the exact value, even when
    // it is negative or above 1.
    const Case cases[] = {
        {"chorus", 2.9, 2.0},  {"hpf", -0.7, 0.0},     {"dcoRange", -2.9, -2.0},
        {"arpOn", 1.0, 1.0},   {"dlyTime", 1.7, 1.7},  {"vcfFreq", -3.25, -3.25},
        {"smpOn", 0.999, 0.0}, {"tiltDest", 2.5, 2.0}, {"seqGate", 0.125, 0.125},
        {"smpLoop", 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        Patch p;
        p.setValue(c.key, c.written);
        EXPECT_EQ(p.value(c.key), c.readBack) << c.key;
    }
}

TEST(Patch, SetValueMakesAnOptionalPresent)
{
    Patch p;
    p.setValue("arpOn", 1);
    ASSERT_TRUE(p.arpOn);
    EXPECT_EQ(*p.arpOn, 1);
    // toJSON returns something that may be empty; once arpOn holds a value, it appears as a key in
    // the output.
    const auto json = p.toJSON();
    ASSERT_TRUE(json);
    EXPECT_TRUE(json->contains("arpOn"));

    // Writing the value it already reads as still makes the field present.
    p.setValue("subOn", 1);
    EXPECT_EQ(p.subOn, std::optional<std::int64_t>(1));
}

TEST(Patch, SetValueIgnoresKeysOutsideTheParameters)
{
    Patch p;
    p.smpRoot = 48;
    for (const char* key : {"smpRoot", "name", "ts", "pattern", "smpLoopA", "VcfFreq", "nothing"})
        p.setValue(key, 7.0);
    EXPECT_EQ(p.smpRoot, std::optional<std::int64_t>(48));
    Patch expected;
    expected.smpRoot = 48;
    // Comparing the whole patch shows that no other field changed, not just smpRoot.
    EXPECT_EQ(p, expected);
}

TEST(Patch, EveryParameterKeyRoundTripsThroughSetValue)
{
    int keys = 0;
    for (const char* key :
         {"lfoRate", "lfoDelay", "dcoLfo",    "dcoPwm",      "dcoSub",   "dcoNoise", "dcoRange",
          "pwmSrc",  "pulseOn",  "sawOn",     "hpf",         "vcfFreq",  "vcfRes",   "vcfEnv",
          "vcfLfo",  "vcfKybd",  "vcfPol",    "envA",        "envD",     "envS",     "envR",
          "vcaMode", "vcaLevel", "chorus",    "chorusVoice", "arpOn",    "arpMode",  "arpRange",
          "subOn",   "dlyOn",    "dlyTime",   "dlyFeedback", "dlyLevel", "glide",    "soloOn",
          "tiltAmt", "tiltDest", "dcoSpread", "vcfDrive",    "seqTempo", "seqGate",  "smpFine",
          "smpLoop", "smpOn",    "smpWow",    "smpGrit",     "smpWander"})
    {
        ++keys;
        Patch p;
        // 3.0 reads back unchanged from integer and double fields alike, because it is a whole
        // number. The inequality that follows shows that each key's write reaches the patch.
        p.setValue(key, 3.0);
        EXPECT_EQ(p.value(key), 3.0) << key;
        EXPECT_NE(p, Patch{}) << key;
    }
    // The count catches a key dropped from, or doubled in, the list above.
    EXPECT_EQ(keys, 47);
}

// Non-finite and out-of-range writes into integer fields: NaN changes nothing, the rest saturate.
TEST(Patch, SetValueOnIntFieldsNeverGoesOutOfRange)
{
    constexpr auto maxInt = std::numeric_limits<std::int64_t>::max();
    constexpr auto minInt = std::numeric_limits<std::int64_t>::min();
    const double inf = std::numeric_limits<double>::infinity();

    Patch p;
    // NaN leaves chorus at its default of 2 and leaves arpMode absent, rather than writing some
    // arbitrary integer.
    p.setValue("chorus", std::nan(""));
    EXPECT_EQ(p.chorus, 2);
    p.setValue("arpMode", std::nan(""));
    EXPECT_FALSE(p.arpMode);

    p.setValue("chorus", inf);
    EXPECT_EQ(p.chorus, maxInt);
    p.setValue("chorus", -inf);
    EXPECT_EQ(p.chorus, minInt);
    p.setValue("hpf", 1e300);
    EXPECT_EQ(p.hpf, maxInt);
    p.setValue("arpMode", -1e19);
    EXPECT_EQ(p.arpMode, std::optional<std::int64_t>(minInt));
    // 2^63 is one above the int64 maximum, so it clamps to the maximum instead of wrapping
    // negative.
    p.setValue("dcoRange", 9223372036854775808.0); // 2^63, one past the top
    EXPECT_EQ(p.dcoRange, maxInt);
    p.setValue("dcoRange", 9223372036854774784.0); // largest double below 2^63
    EXPECT_EQ(p.dcoRange, 9223372036854774784LL);

    // Double fields take whatever they are given.
    p.setValue("glide", inf);
    EXPECT_EQ(p.glide, std::optional<double>(inf));
    p.setValue("vcfFreq", std::nan(""));
    EXPECT_TRUE(std::isnan(p.vcfFreq));
}

TEST(Patch, EqualityIsFieldWise)
{
    Patch a;
    Patch b;
    EXPECT_EQ(a, b);

    b.name = "OTHER";
    EXPECT_NE(a, b);

    b = a;
    b.glide = 0.0;
    EXPECT_NE(a, b) << "absent differs from present 0";

    a.pattern = std::vector<std::int64_t>(16, -1);
    b = a;
    b.pattern->push_back(-1);
    EXPECT_NE(a, b) << "patterns of different length";

    b = a;
    b.ts = 0.0;
    a.ts = -0.0;
    // Doubles compare by value, and 0.0 == -0.0 under IEEE rules.
    EXPECT_EQ(a, b) << "0 equals -0";

    a.vcfFreq = std::nan("");
    // A NaN field makes a patch unequal even to itself, because the comparison goes field by
    // field.
    EXPECT_NE(a, a) << "NaN equals nothing";
}

} // namespace
} // namespace q51
