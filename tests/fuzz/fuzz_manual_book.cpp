// Feeds arbitrary bytes to the field manual's book decoder, as a FieldManual.json found beside the
// program would, and reads whatever decodes the way the manual's pages do: numbered, without the
// phone entries, every paragraph and title through the markup scanner, every entry's search text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/manual/OstrelManualBook.h"
#include "ui/manual/OstrelManualMarkup.h"

namespace
{
using q51::OstrelManualBook;
using q51::OstrelManualMarkup;

void require(bool condition)
{
    if (!condition) std::abort();
}

void scan(const std::string& markup)
{
    for (const auto& run : OstrelManualMarkup::runs(markup))
    {
        require(!run.text.empty());
        if (run.kind == OstrelManualMarkup::Run::Kind::link) OstrelManualMarkup::linkURL(run.target);
    }
}

void read(const OstrelManualBook& book)
{
    scan(book.thesis.heading);
    for (const auto& paragraph : book.thesis.body)
        scan(paragraph);
    for (std::size_t g = 0; g < book.groups.size(); ++g)
    {
        const auto& group = book.groups[g];
        require(!group.entries.empty());
        scan(group.title);
        for (std::size_t e = 0; e < group.entries.size(); ++e)
        {
            const auto& entry = group.entries[e];
            require(!entry.n.empty());
            scan(entry.title);
            for (const auto& paragraph : entry.body)
                scan(paragraph);
            entry.plainText();
        }
    }
    if (book.colophon) scan(*book.colophon);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = OstrelManualBook::decode(bytes);

    // Loading never fails: a document that does not decode gives the fallback book.
    const std::array<OstrelManualBook::Source, 1> sources{[&] { return std::optional<std::string>(bytes); }};
    const OstrelManualBook book = OstrelManualBook::load(sources);
    if (!decoded)
    {
        require(book == OstrelManualBook::fallback());
        return 0;
    }
    require(book == decoded->numbered().withoutPhoneEntries());
    read(book);
    return 0;
}
