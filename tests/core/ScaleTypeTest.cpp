/*
 * Checks the ScaleType table and the helpers around it. The tests look scales up by name and check
 * their intervals. They also check pitch-class wrapping for negative and extreme roots, that
 * equality and hashing count the name as well as the intervals, and how noteName spells notes and
 * octaves.
 */
#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/ScaleType.h"

namespace q51
{
namespace
{

// Searches by name and throws when nothing matches, so a misspelt scale in a case fails that test
// loudly.
const ScaleType& scale(const std::string& name)
{
    for (const ScaleType& s : ScaleType::all())
        if (s.name == name) return s;
    throw std::runtime_error("no scale " + name);
}

TEST(ScaleType, ThirteenScalesEachFoundOnceByName)
{
    const auto all = ScaleType::all();
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(all.front().name, "Major");
    EXPECT_EQ(all.back().name, "Harmonic Minor");
    for (const ScaleType& s : all)
    {
        // Each name appears exactly once in the table, which is what lets scale() return the first
        // match.
        EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const ScaleType& o) { return o.name == s.name; }),
                  1)
            << s.name;
        EXPECT_EQ(s.intervals.front(), 0) << s.name;
        EXPECT_TRUE(std::is_sorted(s.intervals.begin(), s.intervals.end())) << s.name;
    }
}

TEST(ScaleType, APitchClassWrapsNegatives)
{
    EXPECT_EQ(pitchClass(-1), 11);
    EXPECT_EQ(pitchClass(14), 2);
    EXPECT_EQ(pitchClass(-12), 0);
}

TEST(ScaleType, PitchClassesWrapAroundTheOctave)
{
    struct Case
    {
        const char* scale;
        int root;
        std::set<int> classes;
    };
    // Roots wrap to a class first. For example, Major from 2 gives 2+11=13, which becomes 1.
    // INT_MAX = 12·178956970 + 7 has class 7, and INT_MIN has class 4, so those rows expect the
    // Major classes from 7 and from 4.
    const Case cases[] = {
        {"Major", 2, {2, 4, 6, 7, 9, 11, 1}},       {"Blues", 11, {11, 2, 4, 5, 6, 9}},
        {"Major", -1, {11, 1, 3, 4, 6, 8, 10}},     {"Major", 0, {0, 2, 4, 5, 7, 9, 11}},
        {"Minor Pentatonic", 24, {0, 3, 5, 7, 10}}, {"Major", -13, {11, 1, 3, 4, 6, 8, 10}},
        {"Major", INT_MAX, {7, 9, 11, 0, 2, 4, 6}}, {"Major", INT_MIN, {4, 6, 8, 9, 11, 1, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scale(c.scale).pitchClasses(c.root), c.classes) << c.scale << " " << c.root;
}

TEST(ScaleType, SameIntervalsUnderAnotherNameAreAnotherScale)
{
    const ScaleType& tizita = scale("Tizita");
    const ScaleType& pentatonic = scale("Major Pentatonic");
    EXPECT_EQ(tizita.pitchClasses(5), pentatonic.pitchClasses(5));
    // The two scales share the same pitch classes but have different names, so they compare
    // unequal.
    EXPECT_NE(tizita, pentatonic);
    EXPECT_EQ(tizita, (ScaleType{"Tizita", {0, 2, 4, 7, 9}}));
    EXPECT_NE(tizita, (ScaleType{"Tizita", {0, 2, 4, 7}}));

    const std::hash<ScaleType> hash;
    // Two equal values must hash equally. A scale built here with the same name and intervals
    // hashes the same as the table's entry.
    EXPECT_EQ(hash(tizita), hash(ScaleType{"Tizita", {0, 2, 4, 7, 9}}));
}

TEST(NoteName, NamesAndOctaves)
{
    // Octaves count so that 60 is C4, making 0 C-1. Negative notes floor downward: -1 is B-2 and
    // -12 is C-2.
    const std::pair<int, const char*> cases[] = {{60, "C4"},  {70, "A#4"}, {69, "A4"},  {0, "C-1"},
                                                 {127, "G9"}, {11, "B-1"}, {12, "C0"},  {48, "C3"},
                                                 {46, "A#2"}, {-1, "B-2"}, {-12, "C-2"}};
    for (const auto& [note, name] : cases)
        EXPECT_EQ(noteName(note), name) << note;
    // Even the most negative int still yields some name.
    EXPECT_FALSE(noteName(INT_MIN).empty());
}

} // namespace
} // namespace q51
