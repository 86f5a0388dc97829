/*
 * Checks the name parsing in OstrelPatternFile against fixed tables: part roles to and from their
 * raw strings, key names written as text, key signatures given as a signed count with a minor
 * flag, and pattern headers whose dot-separated fields yield tempo, bars and key. Each row goes
 * through the parser and is compared whole, with the input streamed into the failure message so a
 * failing row names itself.
 */
#include "app/OstrelPatternFile.h"

#include <gtest/gtest.h>

namespace q51
{
namespace
{
using namespace OstrelPatternFile;

TEST(OstrelPatternNames, RolesMatchTheirRawValuesExactly)
{
    // Listed in the order of allRoles, since the loop pairs the two by index.
    const char* raws[] = {"DRUMS", "BASS", "HARMONY", "LEAD", "OTHER"};
    for (std::size_t i = 0; i < allRoles.size(); ++i)
    {
        EXPECT_EQ(rawValue(allRoles[i]), raws[i]);
        EXPECT_EQ(roleFromRawValue(raws[i]), allRoles[i]);
    }
    // Matching is exact, with no case folding, trimming or prefix match, so each of these yields
    // nothing.
    for (const char* other : {"bass", "Bass", " BASS", "BASS ", "", "DRUM"})
        EXPECT_EQ(roleFromRawValue(other), std::nullopt) << other;
}

TEST(OstrelPatternNames, KeyNames)
{
    // The first Key field counts semitones above C and the second marks minor, as the rows show:
    // Eb minor is 3 and B is 11, and the sharp and flat signs work like # and b, so G sharp and A
    // flat are both 8. The letter and the words major and minor fold case, surrounding blanks are
    // dropped, and Fb, E#, B# or an unknown mode yield nothing.
    const struct
    {
        const char* text;
        std::optional<Key> key;
    } cases[] = {
        {"Eb minor", Key{3, true}},
        {"F#m", Key{6, true}},
        {"Bb", Key{10, false}},
        {"B", Key{11, false}},
        {"Bm", Key{11, true}},
        {"Bbm", Key{10, true}},
        {"C maj", Key{0, false}},
        {"CM", Key{0, true}}, // capitals first: M is minor
        {"G\u266F", Key{8, false}},
        {"A\u266D MINOR", Key{8, true}},
        {"  d minor\t", Key{2, true}},
        {"Db major", Key{1, false}},
        {"Gb", Key{6, false}},
        {"A#", Key{10, false}},
        {"Ab min", Key{8, true}},
        {"CB", std::nullopt},
        {"Fb", std::nullopt},
        {"E#", std::nullopt},
        {"B#", std::nullopt},
        {"H", std::nullopt},
        {"C dorian", std::nullopt},
        {"BBX", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"#", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseKeyName(c.text), c.key) << c.text;
}

TEST(OstrelPatternNames, KeySignatures)
{
    // sf counts sharps when positive and flats when negative. Each sharp moves the major tonic up
    // seven semitones modulo 12, so 1 gives 7 and -7 gives 11, while minor sits nine above that:
    // -3 gives 3 + 9 = 12, which is 0. Counts beyond seven either way yield nothing.
    const struct
    {
        int sf;
        bool minor;
        std::optional<Key> key;
    } cases[] = {
        {0, false, Key{0, false}}, {1, false, Key{7, false}},  {-1, false, Key{5, false}},
        {7, false, Key{1, false}}, {-6, false, Key{6, false}}, {-7, false, Key{11, false}},
        {-3, true, Key{0, true}},  {0, true, Key{9, true}},    {8, false, std::nullopt},
        {-8, true, std::nullopt},  {127, false, std::nullopt}, {-128, false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyFromSignature(c.sf, c.minor), c.key) << c.sf << " " << c.minor;
}

TEST(OstrelPatternNames, HeaderFields)
{
    // Fields are split at the middle dot, and a tempo, a bar count and a key are each taken at
    // most once and cut from the name, with the rest rejoined by a spaced dot. The rows expect a
    // key that comes before the tempo to stay in the name. A bare 400 becomes the tempo while 19,
    // 401 and the 20-digit value stay. Outer spaces are kept when nothing is taken.
    const struct
    {
        const char* text;
        Header header;
    } cases[] = {
        {"Deep \u00B7 120 BPM \u00B7 2 BARS \u00B7 A MINOR \u00B7 dusty",
         {"Deep \u00B7 dusty", 120, 2, Key{9, true}}},
        {"Deep \u00B7 A MINOR \u00B7 120 BPM", {"Deep \u00B7 A MINOR", 120, std::nullopt, std::nullopt}},
        {"Deep \u00B7 90", {"Deep", 90, std::nullopt, std::nullopt}},
        {"  no fields here  ", {"  no fields here  ", std::nullopt, std::nullopt, std::nullopt}},
        {"", {"", std::nullopt, std::nullopt, std::nullopt}},
        {" Deep \u00B7 19 \u00B7 401 \u00B7 400",
         {"Deep \u00B7 19 \u00B7 401", 400, std::nullopt, std::nullopt}},
        {"x \u00B7 +96 bpm \u00B7 1 bar \u00B7 3 bars", {"x \u00B7 3 bars", 96, 1, std::nullopt}},
        {"x \u00B7 -4 BARS \u00B7 BARS", {"x \u00B7 BARS", std::nullopt, -4, std::nullopt}},
        {"x \u00B7 99999999999999999999 \u00B7 120",
         {"x \u00B7 99999999999999999999", 120, std::nullopt, std::nullopt}},
        {"\u00B7 100 \u00B7 F#m \u00B7 Bb", {" \u00B7 Bb", 100, std::nullopt, Key{6, true}}},
        {"x\u00B7\u00B7120", {"x \u00B7 ", 120, std::nullopt, std::nullopt}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseHeader(c.text), c.header) << c.text;
}

} // namespace
} // namespace q51
