// Feeds arbitrary text to the field manual's markup scanner (paragraphs and titles of a
// FieldManual.json found beside the program) and checks what it promises its callers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/manual/OstrelManualMarkup.h"

namespace
{
using q51::OstrelManualMarkup;
using Kind = OstrelManualMarkup::Run::Kind;

void require(bool condition)
{
    if (!condition) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view markup(reinterpret_cast<const char*>(data), size);
    std::size_t shown = 0;
    for (const auto& run : OstrelManualMarkup::runs(markup))
    {
        require(!run.text.empty());
        shown += run.text.size();
        if (run.kind != Kind::text) require(run.text.find('\n') == std::string::npos);
        if (run.kind == Kind::link)
        {
            require(run.target.find('|') == std::string::npos && run.target.find(']') == std::string::npos);
            const auto url = OstrelManualMarkup::linkURL(run.target);
            require(url.empty() || url.starts_with("ostrelmanual://"));
        }
        else
            require(run.target.empty());
    }
    // Markup only ever drops characters: what is shown is never longer than what was written.
    require(shown <= markup.size());
    return 0;
}
