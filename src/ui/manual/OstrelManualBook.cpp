/*
 * Decodes the manual's JSON document into an OstrelManualBook with strict shape checks, then
 * numbers its entries and drops entries tagged for phones. The helper functions throw the local
 * BadShape on any missing or mistyped value; decode catches it in one place and returns no book,
 * so a partly read document never escapes. load tries each source in order and falls back to a
 * fixed book.
 */
#include "ui/manual/OstrelManualBook.h"

#include <nlohmann/json.hpp>

#include "core/JSONText.h"
#include "ui/manual/OstrelManualMarkup.h"

namespace q51
{
namespace
{
using nlohmann::json;

// Thrown inside decoding only, for a document that does not have the book's shape.
struct BadShape
{
};

// A key that is present but null fails just as a missing one does.
const json& required(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) throw BadShape{};
    return *it;
}

std::string text(const json& value)
{
    if (!value.is_string()) throw BadShape{};
    return value.get<std::string>();
}

// Absent or null gives none; present but not a string throws.
std::optional<std::string> optionalText(const json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return text(*it);
}

// Every element must be a string; an empty array is accepted.
std::vector<std::string> paragraphs(const json& value)
{
    if (!value.is_array()) throw BadShape{};
    std::vector<std::string> result;
    result.reserve(value.size());
    for (const json& p : value)
        result.push_back(text(p));
    return result;
}

const json& object(const json& value)
{
    if (!value.is_object()) throw BadShape{};
    return value;
}

// Only the named keys are looked up, so any other key, including an "n", is ignored.
OstrelManualBook::Entry entryFrom(const json& value)
{
    const json& o = object(value);
    OstrelManualBook::Entry e;
    e.id = text(required(o, "id"));
    e.title = text(required(o, "title"));
    e.body = paragraphs(required(o, "body"));
    e.where = optionalText(o, "where");
    return e;
}

OstrelManualBook::Group groupFrom(const json& value)
{
    const json& o = object(value);
    OstrelManualBook::Group g;
    g.numeral = text(required(o, "numeral"));
    g.title = text(required(o, "title"));
    const json& entries = required(o, "entries");
    if (!entries.is_array()) throw BadShape{};
    for (const json& e : entries)
        g.entries.push_back(entryFrom(e));
    return g;
}

bool isPhoneEntry(const OstrelManualBook::Entry& e)
{
    if (!e.where) return false;
    // Only ASCII letters can lower to "phone", so ASCII lowering decides it exactly.
    std::string lower = e.where->substr(0, 5);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower == "phone";
}
} // namespace

std::string OstrelManualBook::Entry::plainText() const
{
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i)
    {
        if (i > 0) out += ' ';
        // Only the runs' text is kept, so markup is dropped; paragraphs are joined by single
        // spaces with none leading.
        for (const auto& run : OstrelManualMarkup::runs(body[i]))
            out += run.text;
    }
    return out;
}

OstrelManualBook::Group OstrelManualBook::Group::numbered(std::size_t position) const
{
    Group g = *this;
    // For example, position 1 and the third entry give "2.3".
    for (std::size_t e = 0; e < g.entries.size(); ++e)
        g.entries[e].n = std::to_string(position + 1) + "." + std::to_string(e + 1);
    return g;
}

std::optional<OstrelManualBook> OstrelManualBook::decode(std::string_view bytes)
{
    // Malformed JSON returns none before any shape check.
    const std::optional<json> document = jsontext::parse(bytes);
    if (!document) return std::nullopt;
    try
    {
        const json& o = object(*document);
        OstrelManualBook book;
        const json& thesis = object(required(o, "thesis"));
        book.thesis.heading = text(required(thesis, "heading"));
        book.thesis.body = paragraphs(required(thesis, "body"));
        book.thesis.line = optionalText(thesis, "line");
        const json& groups = required(o, "groups");
        if (!groups.is_array()) throw BadShape{};
        for (const json& g : groups)
            book.groups.push_back(groupFrom(g));
        book.colophon = optionalText(o, "colophon");
        return book;
    }
    catch (const BadShape&)
    {
        return std::nullopt;
    }
}

OstrelManualBook OstrelManualBook::fallback()
{
    OstrelManualBook book;
    book.thesis.heading = "The book is missing";
    book.thesis.body = {"This build was made without its field manual."};
    return book;
}

OstrelManualBook OstrelManualBook::load(std::span<const Source> sources)
{
    for (const Source& source : sources)
    {
        // An empty std::function is skipped rather than called. A source that yields no bytes, or
        // bytes that fail to decode, passes the turn to the next source.
        const std::optional<std::string> bytes = source ? source() : std::nullopt;
        if (!bytes) continue;
        // Numbering happens before filtering, so numbers count dropped entries: if 1.2 is a phone
        // entry, the kept entries read 1.1 and 1.3.
        if (auto book = decode(*bytes)) return book->numbered().withoutPhoneEntries();
    }
    return fallback();
}

OstrelManualBook OstrelManualBook::numbered() const
{
    OstrelManualBook book = *this;
    for (std::size_t g = 0; g < book.groups.size(); ++g)
        book.groups[g] = groups[g].numbered(g);
    return book;
}

OstrelManualBook OstrelManualBook::withoutPhoneEntries() const
{
    OstrelManualBook book;
    book.thesis = thesis;
    book.colophon = colophon;
    for (const Group& g : groups)
    {
        // A group left with no entries after filtering is dropped. Numerals keep their written
        // form, so the remaining numerals can show a gap.
        Group kept{g.numeral, g.title, {}};
        for (const Entry& e : g.entries)
            if (!isPhoneEntry(e)) kept.entries.push_back(e);
        if (!kept.entries.empty()) book.groups.push_back(std::move(kept));
    }
    return book;
}

} // namespace q51
