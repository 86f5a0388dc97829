/*
 * Checks how the field manual's JSON is decoded, filtered and numbered. Small builders write entry
 * and book JSON as strings, and loaded() feeds one through Book::load as its only source.
 * numbers() flattens the result into id=number pairs, so a whole numbering compares in one
 * assertion. decode is tested directly, both for the fields it reads and for each shape it
 * refuses. load is tested for dropping phone-tagged entries and empty groups, for numbering by
 * position in the document, and for the order in which it tries sources before the fallback book.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/manual/OstrelManualBook.h"

namespace q51
{
namespace
{
using Book = OstrelManualBook;

std::string entryJSON(const std::string& id, const std::string& where = "")
{
    // The where value is spliced in raw, so callers pass JSON text: a quoted string, null or a
    // number. An empty argument leaves the key out entirely. The title is "T " plus the id and the
    // body is always one paragraph.
    return R"({"id":")" + id + R"(","title":"T )" + id + R"(","body":["b"])" +
           (where.empty() ? "" : R"(,"where":)" + where) + "}";
}

std::string bookJSON(const std::vector<std::vector<std::string>>& groups)
{
    // Every book built here shares one thesis and has no colophon. Groups get their numeral from
    // their position counted from 1, so the second group's numeral is "2".
    std::string out = R"({"thesis":{"heading":"H","body":["p"]},"groups":[)";
    for (std::size_t g = 0; g < groups.size(); ++g)
    {
        if (g > 0) out += ",";
        out += R"({"numeral":")" + std::to_string(g + 1) + R"(","title":"G","entries":[)";
        for (std::size_t e = 0; e < groups[g].size(); ++e)
            out += (e > 0 ? "," : "") + groups[g][e];
        out += "]}";
    }
    return out + "]}";
}

Book loaded(const std::string& json)
{
    // The lambda captures the JSON by value, so the source still yields it after this function
    // returns.
    const std::vector<Book::Source> sources{[json] { return std::optional<std::string>(json); }};
    return Book::load(sources);
}

std::vector<std::string> numbers(const Book& book)
{
    std::vector<std::string> out;
    // Groups and entries are walked in order, so the strings follow the document's order minus
    // whatever load removed.
    for (const auto& g : book.groups)
        for (const auto& e : g.entries)
            out.push_back(e.id + "=" + e.n);
    return out;
}

TEST(OstrelManualBook, DecodesEveryFieldAndIgnoresUnknownKeys)
{
    // Unknown keys appear at every level (extra, x, y, z) and must be skipped. The "n" given in
    // the document must not become the entry's number.
    const auto book = Book::decode(R"({
        "thesis": {"heading": "H", "body": ["one", "two"], "line": "L", "extra": 1},
        "groups": [{"numeral": "IV", "title": "G", "x": [], "entries": [
            {"id": "a", "title": "A", "body": [], "where": "pad", "n": "9.9", "y": {}}]}],
        "colophon": "C", "z": true})");
    ASSERT_TRUE(book);
    EXPECT_EQ(book->thesis.heading, "H");
    EXPECT_EQ(book->thesis.body, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(book->thesis.line, "L");
    EXPECT_EQ(book->colophon, "C");
    ASSERT_EQ(book->groups.size(), 1u);
    EXPECT_EQ(book->groups[0].numeral, "IV");
    const auto& entry = book->groups[0].entries.at(0);
    EXPECT_EQ(entry.where, "pad");
    EXPECT_EQ(entry.n, "") << "a number in the document is never read";
}

TEST(OstrelManualBook, NullOptionalsAreAbsent)
{
    const auto book = Book::decode(R"({"thesis":{"heading":"H","body":[],"line":null},"groups":[],
        "colophon":null})");
    ASSERT_TRUE(book);
    EXPECT_FALSE(book->thesis.line);
    EXPECT_FALSE(book->colophon);
}

TEST(OstrelManualBook, ShapeErrorsMakeTheDocumentUnusable)
{
    // Each string fails for a single reason: not JSON, not an object, thesis or groups missing,
    // groups not an array, a wrong type or null in a required field, an entry without title, body
    // or id, a non-string where, a group without numeral or entries, or nesting 2000 levels deep.
    const std::vector<std::string> bad{
        "",
        "not json",
        "[]",
        R"({"groups":[]})",
        R"({"thesis":{"heading":"H","body":[]}})",
        R"({"thesis":{"heading":"H","body":[]},"groups":{}})",
        R"({"thesis":{"heading":1,"body":[]},"groups":[]})",
        R"({"thesis":{"heading":"H","body":[1]},"groups":[]})",
        R"({"thesis":{"heading":"H","body":"p"},"groups":[]})",
        R"({"thesis":{"heading":"H","body":[],"line":3},"groups":[]})",
        R"({"thesis":{"heading":"H","body":[]},"groups":[],"colophon":[]})",
        R"({"thesis":{"heading":null,"body":[]},"groups":[]})",
        bookJSON({{R"({"id":"a","title":"A"})"}}),
        bookJSON({{R"({"id":"a","body":[]})"}}),
        bookJSON({{R"({"title":"A","body":[]})"}}),
        bookJSON({{R"({"id":"a","title":"A","body":[],"where":5})"}}),
        R"({"thesis":{"heading":"H","body":[]},"groups":[{"title":"G","entries":[]}]})",
        R"({"thesis":{"heading":"H","body":[]},"groups":[{"numeral":"I","title":"G"}]})",
        std::string(2000, '[') + std::string(2000, ']'),
    };
    for (const auto& json : bad)
        EXPECT_FALSE(Book::decode(json)) << json.substr(0, 80);
}

TEST(OstrelManualBook, NumbersCountPositionsInTheDocument)
{
    // Entries b and e carry phone tags. The third group holds only e and vanishes, yet the numbers
    // still count it: f is 4.1, not 3.1. c stays 1.3 even though b before it is gone.
    const auto book = loaded(bookJSON({
        {entryJSON("a"), entryJSON("b", R"("Phone")"), entryJSON("c")},
        {entryJSON("d")},
        {entryJSON("e", R"("PHONE ONLY")")},
        {entryJSON("f"), entryJSON("g")},
    }));
    EXPECT_EQ(numbers(book), (std::vector<std::string>{"a=1.1", "c=1.3", "d=2.1", "f=4.1", "g=4.2"}));
    ASSERT_EQ(book.groups.size(), 3u) << "a group of phone entries disappears";
    EXPECT_EQ(book.groups[2].numeral, "4");
}

TEST(OstrelManualBook, OnlyWhereTagsBeginningWithPhoneAreRemoved)
{
    struct Case
    {
        const char* where; // JSON value, or null for no key
        bool kept;
    };
    // Every removed case begins with the letters of phone, in any case. iPhone and phon show that
    // the match must be a prefix and must be the whole word.
    const Case cases[] = {
        {R"("Phone")", false},
        {R"("PHONE ONLY")", false},
        {R"("phone-portrait")", false},
        {R"("iPhone")", true},
        {R"("pad")", true},
        {R"("")", true},
        {"null", true},
        {nullptr, true},
        {R"("phon")", true},
    };
    for (const Case& c : cases)
    {
        // A missing where is passed as an empty string, so entryJSON leaves the key out.
        const auto book = loaded(bookJSON({{entryJSON("a", c.where ? c.where : "")}}));
        EXPECT_EQ(book.groups.size() == 1, c.kept) << (c.where ? c.where : "absent");
    }
}

TEST(OstrelManualBook, EmptyGroupsDisappearAndTenthGroupCounts)
{
    // Nine empty groups come before the only entry. They are dropped, but the survivor keeps 10 as
    // its group number, so its entry is 10.1.
    std::vector<std::vector<std::string>> groups(10);
    groups[9] = {entryJSON("last")};
    const auto book = loaded(bookJSON(groups));
    ASSERT_EQ(book.groups.size(), 1u);
    EXPECT_EQ(book.groups[0].entries[0].n, "10.1");

    // A book with no groups still loads and keeps its colophon.
    const auto empty = loaded(R"({"thesis":{"heading":"H","body":[]},"groups":[],"colophon":"C"})");
    EXPECT_TRUE(empty.groups.empty());
    EXPECT_EQ(empty.colophon, "C");
}

TEST(OstrelManualBook, FirstSourceThatDecodesWins)
{
    const std::string first = bookJSON({{entryJSON("first")}});
    const std::string second = bookJSON({{entryJSON("second")}});
    // from wraps fixed bytes as a Source; nullopt gives a source that yields nothing.
    const auto from = [](std::optional<std::string> bytes) { return [bytes] { return bytes; }; };

    const std::vector<Book::Source> both{from(first), from(second)};
    EXPECT_EQ(Book::load(both).groups.at(0).entries.at(0).id, "first");

    const std::vector<Book::Source> brokenFirst{from("{broken"), from(second)};
    EXPECT_EQ(Book::load(brokenFirst).groups.at(0).entries.at(0).id, "second");

    // A source that yields nothing and a default-constructed, empty Source are both passed over.
    // The second book then supplies an entry numbered 1.1.
    const std::vector<Book::Source> missingFirst{from(std::nullopt), Book::Source{}, from(second)};
    EXPECT_EQ(Book::load(missingFirst).groups.at(0).entries.at(0).n, "1.1");

    // The second source decodes to an entry with no title or body, which decode refuses. No source
    // succeeds, so load returns the fallback book.
    const std::vector<Book::Source> none{from(std::nullopt), from(bookJSON({{R"({"id":"x"})"}}))};
    const Book fallback = Book::load(none);
    EXPECT_EQ(fallback, Book::fallback());
    EXPECT_EQ(fallback.thesis.heading, "The book is missing");
    EXPECT_EQ(fallback.thesis.body,
              (std::vector<std::string>{"This build was made without its field manual."}));
    EXPECT_FALSE(fallback.thesis.line);
    EXPECT_TRUE(fallback.groups.empty());
    EXPECT_FALSE(fallback.colophon);
}

TEST(OstrelManualBook, PlainTextShowsLinkTextNotTargetAndJoinsParagraphs)
{
    Book::Entry e;
    e.title = "Title words";
    // Braces and asterisks are dropped and a link shows only the text after its bar. Paragraphs
    // are joined with one space, and the title is not part of the result.
    e.body = {"Set {{freq}} and **more**", "see [[lfo-target|the LFO]]."};
    EXPECT_EQ(e.plainText(), "Set freq and more see the LFO.");
}

} // namespace
} // namespace q51
