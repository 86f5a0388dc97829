/*
 * Tests the manual's markup rendering and its search. Styled::make turns markup into shown text,
 * styled pieces and highlighted hit ranges for a needle. The manualtext helpers do case mapping,
 * folding and space trimming. OstrelManualQuery filters a sample book's entries by typed text,
 * matching the title or the shown text. Hits are checked as the substrings they cover in the shown
 * text and as start offsets counted in characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/manual/OstrelManualQuery.h"
#include "ui/manual/OstrelManualStyledText.h"
#include "ui/manual/OstrelManualText.h"

namespace q51
{
namespace
{
using Styled = OstrelManualStyledText;
using Style = Styled::Style;

// Turns each hit range into the substring of the shown text it covers, so tests compare what a
// reader sees highlighted rather than bare offsets.
std::vector<juce::String> hitTexts(const Styled& s)
{
    std::vector<juce::String> out;
    for (const auto& r : s.hits)
        out.push_back(s.text.substring(r.getStart(), r.getEnd()));
    return out;
}

TEST(OstrelManualStyledText, LabelsShowInCapitalsAndLinksCarryTheirURL)
{
    const auto s = Styled::make("set {{freq}}, see [[hpf|the HPF]] or [[web:x|there]] **now**", {});
    EXPECT_EQ(s.text, "set FREQ, see the HPF or there now");
    ASSERT_EQ(s.pieces.size(), 8u);
    EXPECT_EQ(s.pieces[1].style, Style::label);
    EXPECT_EQ(s.pieces[1].range, juce::Range<int>(4, 8));
    EXPECT_EQ(s.pieces[3].style, Style::link);
    EXPECT_EQ(s.pieces[3].url, "ostrelmanual://hpf");
    EXPECT_EQ(s.pieces[5].style, Style::plain) << "a target with a colon is no link";
    EXPECT_TRUE(s.pieces[5].url.isEmpty());
    EXPECT_EQ(s.pieces[7].style, Style::strong);
    // Offset 14 falls inside "the HPF" (14..21), so pieceAt gives the link piece. Offset 99 lies
    // past the end and gives null.
    EXPECT_EQ(s.pieceAt(14), &s.pieces[3]);
    EXPECT_EQ(s.pieceAt(99), nullptr);
    // The needle is empty here, so nothing is highlighted.
    EXPECT_TRUE(s.hits.empty());
}

TEST(OstrelManualStyledText, EmptyMarkupIsEmpty)
{
    // Empty markup gives no pieces and no hits, even with a non-empty needle.
    const auto s = Styled::make("", "x");
    EXPECT_TRUE(s.text.isEmpty());
    EXPECT_TRUE(s.pieces.empty());
    EXPECT_TRUE(s.hits.empty());
}

TEST(OstrelManualStyledText, HighlightsEveryOccurrenceWithoutOverlap)
{
    struct Case
    {
        const char* markup;
        const char* needle;
        std::vector<const char*> hits; // UTF-8
        std::vector<int> starts;
    };
    // Each case gives markup, needle, the expected highlighted texts and their starts in the shown
    // text. "aaa" with "aa" gives one hit because scanning resumes after a hit. "ab**cd**" matches
    // across a style boundary. "{{freq}}" is found in its shown capitals, and case never matters.
    // The two-byte-character case starting at {0, 2} shows that offsets count characters, not
    // UTF-8 bytes. "a.. b" has only two full stops together, so it finds nothing.
    const std::vector<Case> cases{
        {"Banana", "a", {"a", "a", "a"}, {1, 3, 5}},
        {"aaa", "aa", {"aa"}, {0}},
        {"turn the {{freq}} fader", "freq", {"FREQ"}, {9}},
        {"ab**cd**", "bc", {"bc"}, {1}},
        {"Filter FILTER filter", "FiLtEr", {"Filter", "FILTER", "filter"}, {0, 7, 14}},
        {"nothing here", "zzz", {}, {}},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89", {"\xC3\xA9", "\xC3\xA9"}, {0, 2}},
        // The panel's minus sign (U+2212) and a typed hyphen find each other; the hit covers the
        // printed character.
        {"set {{oct \xE2\x88\x92}} or OCT +", "oct -", {"OCT \xE2\x88\x92"}, {4}},
        {"x-y and x\xE2\x88\x92y", "X\xE2\x88\x92Y", {"x-y", "x\xE2\x88\x92y"}, {0, 8}},
        {"OCT +", "oct -", {}, {}},
        // Three typed full stops and the printed ellipsis (U+2026) find each other, as do "#" and
        // the sharp sign (U+266F); a hit covers the characters as written.
        {"choose {{save\xE2\x80\xA6}} now", "save...", {"SAVE\xE2\x80\xA6"}, {7}},
        {"wait... or wait\xE2\x80\xA6", "WAIT\xE2\x80\xA6", {"wait...", "wait\xE2\x80\xA6"}, {0, 11}},
        {"C\xE2\x99\xAF and C#", "c#", {"C\xE2\x99\xAF", "C#"}, {0, 7}},
        {"....", "\xE2\x80\xA6", {"..."}, {0}},
        {"a.. b", "...", {}, {}},
    };
    for (const Case& c : cases)
    {
        const auto s = Styled::make(c.markup, juce::String::fromUTF8(c.needle));
        std::vector<juce::String> expected;
        for (const auto& h : c.hits)
            expected.push_back(juce::String::fromUTF8(h));
        EXPECT_EQ(hitTexts(s), expected) << c.markup;
        std::vector<int> starts;
        for (const auto& r : s.hits)
            starts.push_back(r.getStart());
        EXPECT_EQ(starts, c.starts) << c.markup;
    }
}

// upperCased maps letters beyond ASCII, keeps the length and leaves symbols alone. trimmedSpaces
// strips only spaces and tabs, so " \n " keeps its newline.
TEST(OstrelManualText, CaseMappingKeepsLengthAndCoversLatinLetters)
{
    EXPECT_EQ(manualtext::upperCased(juce::String::fromUTF8("gr\xC3\xBC\xC3\x9F \xC5\x82\xC3\xB3"
                                                            "d\xC5\xBA")),
              juce::String::fromUTF8("GR\xC3\x9C\xC3\x9F \xC5\x81\xC3\x93"
                                     "D\xC5\xB9"));
    EXPECT_EQ(manualtext::folded("MiXeD 12"), "mixed 12");
    EXPECT_EQ(manualtext::upperCased(juce::String::fromUTF8("c\xE2\x99\xAF")),
              juce::String::fromUTF8("C\xE2\x99\xAF"));
    EXPECT_EQ(manualtext::trimmedSpaces(" \t a  b \t"), "a  b");
    EXPECT_EQ(manualtext::trimmedSpaces(" \n "), "\n");
}

// Builds one entry, moving each argument into its field.
OstrelManualBook::Entry entry(std::string id, std::string title, std::vector<std::string> body)
{
    OstrelManualBook::Entry e;
    e.id = std::move(id);
    e.title = std::move(title);
    e.body = std::move(body);
    return e;
}

// Group one's three entries are checked one by one below. Group two holds the minus-sign, ellipsis
// and sharp texts, which are reached only through matchCount over the whole book.
OstrelManualBook sampleBook()
{
    OstrelManualBook book;
    book.groups.push_back({"I",
                           "Sound",
                           {entry("filter", "The filter", {"Set {{FREQ}} high."}),
                            entry("lfo", "LFO", {"Moves the [[filter-target|cutoff]]."}),
                            entry("drive", "Drive", {"**Grit** and filter drive filter."})}});
    book.groups.push_back(
        {"II",
         "Play",
         {entry("keys", "Keys", {"Play notes; {{OCT \xE2\x88\x92}} moves them down."}),
          entry("import", "Import", {"Choose {{IMPORT PATTERN\xE2\x80\xA6}} in a key of C\xE2\x99\xAF."})}});
    return book;
}

TEST(OstrelManualQuery, TrimsSpacesAndMatchesTitleOrShownText)
{
    const OstrelManualBook book = sampleBook();
    const auto& entries = book.groups[0].entries;
    struct Case
    {
        const char* typed;
        std::vector<bool> matchesInGroupOne;
        int count;
    };
    // Each case gives the typed text, whether each group-one entry matches, and the count over the
    // book. "  filter " is trimmed, then matches "The filter" by title and "drive" by body. It
    // misses "lfo", whose link target is not shown text. "set  freq" fails because the shown text
    // has one space. "notes" counts 1 with no group-one match.
    const std::vector<Case> cases{
        {"", {false, false, false}, 0},
        {"   \t", {false, false, false}, 0},
        {"  filter ", {true, false, true}, 2},
        {"FREQ", {true, false, false}, 1},
        {"freq", {true, false, false}, 1},
        {"cutoff", {false, true, false}, 1},
        {"filter-target", {false, false, false}, 0},
        {"grit", {false, false, true}, 1},
        {"set freq", {true, false, false}, 1},
        {"set  freq", {false, false, false}, 0},
        {"notes", {false, false, false}, 1},
        {"oct -", {false, false, false}, 1},
        {"OCT \xE2\x88\x92 moves", {false, false, false}, 1},
        {"oct +", {false, false, false}, 0},
        {"import pattern...", {false, false, false}, 1},
        {"c# ", {false, false, false}, 1},
    };
    for (const Case& c : cases)
    {
        const OstrelManualQuery q{juce::String::fromUTF8(c.typed)};
        std::vector<bool> got;
        for (const auto& e : entries)
            got.push_back(q.entryMatches(e));
        EXPECT_EQ(got, c.matchesInGroupOne) << c.typed;
        EXPECT_EQ(q.matchCount(book), c.count) << c.typed;
        // groupHasMatch must agree with groupMatches being non-empty in every case.
        EXPECT_EQ(q.groupHasMatch(book.groups[0]), !q.groupMatches(book.groups[0]).empty()) << c.typed;
    }
}

TEST(OstrelManualQuery, GroupMatchesKeepOrder)
{
    const OstrelManualBook book = sampleBook();
    // Matches come back in book order, skipping "lfo".
    const auto found = OstrelManualQuery{"filter"}.groupMatches(book.groups[0]);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->id, "filter");
    EXPECT_EQ(found[1]->id, "drive");
    EXPECT_TRUE(OstrelManualQuery{"filter"}.groupMatches(book.groups[1]).empty());
}

} // namespace
} // namespace q51
