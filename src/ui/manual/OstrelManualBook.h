#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace q51
{

// The field manual's book: a thesis, chapters of numbered entries and a closing text, read from the
// JSON document "FieldManual.json". Paragraphs and titles hold the manual's inline markup
// (OstrelManualMarkup). Plain values; after loading nothing changes them.
struct OstrelManualBook
{
    struct Thesis
    {
        std::string heading;
        std::vector<std::string> body;
        std::optional<std::string> line;
        bool operator==(const Thesis&) const = default;
    };

    struct Entry
    {
        std::string id; // link target and scroll anchor
        std::string title;
        std::vector<std::string> body;
        std::optional<std::string> where; // tag of where the entry applies; "phone…" entries are dropped
        std::string n;                    // "group.entry", set by numbered(); never read from the document

        // The searchable text: the body's shown text (a link's text, not its target), paragraphs
        // joined by one space. The title is not part of it.
        std::string plainText() const;
        bool operator==(const Entry&) const = default;
    };

    struct Group
    {
        std::string numeral; // printed as written
        std::string title;
        std::vector<Entry> entries;

        // A copy whose entries carry "position + 1" "." "entry position + 1".
        Group numbered(std::size_t position) const;
        bool operator==(const Group&) const = default;
    };

    Thesis thesis;
    std::vector<Group> groups;
    std::optional<std::string> colophon;

    bool operator==(const OstrelManualBook&) const = default;

    // Strict decoding: a missing required key, a value of the wrong type or malformed JSON gives
    // none. Unknown keys (an entry's own "n" too) are ignored; null means absent.
    static std::optional<OstrelManualBook> decode(std::string_view json);

    // The book shown when no document can be read.
    static OstrelManualBook fallback();

    // Each source is asked in turn for the document's bytes; the first that yields bytes that
    // decode wins and is numbered, then filtered. None: the fallback book. Never fails.
    using Source = std::function<std::optional<std::string>()>;
    static OstrelManualBook load(std::span<const Source> sources);

    // The process-wide book, loaded once on first use from the document built into the program,
    // then from "FieldManual.json" beside the program. Safe against concurrent first use.
    static const OstrelManualBook& shared();

    OstrelManualBook numbered() const;
    // Without entries whose `where`, lowercased, begins with "phone", and without empty groups.
    OstrelManualBook withoutPhoneEntries() const;
};

} // namespace q51
