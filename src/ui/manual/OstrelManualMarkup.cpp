/*
 * Splits manual markup into runs in one left-to-right scan. At each byte, runs asks markupAt for a
 * label, link or strong match. On a match it flushes the plain text gathered since cursor, adds
 * the match and jumps past its closing pair; bytes with no match stay in the pending text. paired
 * and link find closers only on the same line, through closeOnLine. linkURL builds an in-book URL
 * only from a target made wholly of host characters.
 */
#include "ui/manual/OstrelManualMarkup.h"

#include <optional>

namespace q51
{
namespace
{
using Run = OstrelManualMarkup::Run;
using Kind = Run::Kind;

struct Match
{
    Run run;
    std::size_t end = 0; // one past the closing pair
};

// A line terminator starts at `i`: LF, VT, FF, CR, NEL, LINE or PARAGRAPH SEPARATOR in UTF-8.
bool lineBreakAt(std::string_view s, std::size_t i)
{
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x0A && c <= 0x0D) return true;
    if (c == 0xC2) return s.compare(i, 2, "\xC2\x85") == 0;
    if (c == 0xE2) return s.compare(i, 3, "\xE2\x80\xA8") == 0 || s.compare(i, 3, "\xE2\x80\xA9") == 0;
    return false;
}

// The first `close` at or after `from` with no line break before it; npos when there is none.
// The delimiters are ASCII, so byte positions serve UTF-8 text exactly.
std::size_t closeOnLine(std::string_view s, std::size_t from, std::string_view close)
{
    // The loop stops once the closer can no longer fit in the rest of the string.
    for (std::size_t i = from; i + close.size() <= s.size(); ++i)
    {
        if (s.compare(i, close.size(), close) == 0) return i;
        if (lineBreakAt(s, i)) return std::string_view::npos;
    }
    return std::string_view::npos;
}

// "open" + at least one character + "close", shortest first.
std::optional<Match> paired(std::string_view s, std::size_t at, std::string_view open, std::string_view close,
                            Kind kind)
{
    if (s.compare(at, open.size(), open) != 0) return std::nullopt;
    const std::size_t start = at + open.size();
    // The content must not be empty and must not begin with a line break.
    if (start >= s.size() || lineBreakAt(s, start)) return std::nullopt;
    // Searching from start + 1 forces at least one content character. For example, "{{}}}" gives
    // the label "}", while "{{}}" stays plain text.
    const std::size_t stop = closeOnLine(s, start + 1, close);
    if (stop == std::string_view::npos) return std::nullopt;
    return Match{Run{kind, std::string(s.substr(start, stop - start)), {}}, stop + close.size()};
}

std::optional<Match> link(std::string_view s, std::size_t at)
{
    if (s.compare(at, 2, "[[") != 0) return std::nullopt;
    const std::size_t start = at + 2;
    std::size_t bar = start;
    // The target scan stops at the first '|' or ']' and does not stop at line breaks. For example,
    // "[[a]b|c]]" fails because ']' comes first.
    while (bar < s.size() && s[bar] != '|' && s[bar] != ']')
        ++bar;
    if (bar == start || bar >= s.size() || s[bar] != '|') return std::nullopt;
    // The shown text is parsed with the bar as its opener, so it must be non-empty and end with
    // "]]" on the same line.
    auto shown = paired(s, bar, "|", "]]", Kind::link);
    if (!shown) return std::nullopt;
    shown->run.target = std::string(s.substr(start, bar - start));
    return shown;
}

std::optional<Match> markupAt(std::string_view s, std::size_t at)
{
    if (auto m = paired(s, at, "{{", "}}", Kind::label)) return m;
    if (auto m = link(s, at)) return m;
    return paired(s, at, "**", "**", Kind::strong);
}

bool hostCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // Letters, digits and a fixed set of punctuation. Colon, slash, '?', '#' and '%' are left out,
    // so a target cannot form a port, path, query or escape.
    return std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}
} // namespace

std::vector<Run> OstrelManualMarkup::runs(std::string_view markup)
{
    std::vector<Run> out;
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < markup.size();)
    {
        auto m = markupAt(markup, i);
        if (!m)
        {
            ++i;
            continue;
        }
        // Text is flushed only when non-empty, which keeps the promise of no empty text runs.
        if (cursor < i) out.push_back(Run{Kind::text, std::string(markup.substr(cursor, i - cursor)), {}});
        out.push_back(std::move(m->run));
        // The scan resumes after the closing pair, so a match's content is never scanned again;
        // this is why markup does not nest.
        cursor = i = m->end;
    }
    if (cursor < markup.size()) out.push_back(Run{Kind::text, std::string(markup.substr(cursor)), {}});
    return out;
}

std::string OstrelManualMarkup::linkURL(std::string_view target)
{
    if (target.empty()) return {};
    for (char c : target)
        if (!hostCharacter(c)) return {};
    return std::string(scheme) + "://" + std::string(target);
}

} // namespace q51
