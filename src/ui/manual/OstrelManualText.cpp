/*
 * Maps case one character at a time and builds the search form that matching and highlighting
 * compare. towupper and towlower are tried first; only when they leave a character unchanged do
 * the Latin-1 and Latin Extended-A rules apply. searchFormOf records where each converted
 * character starts in the original, and the search functions use that table to turn positions in
 * the search form back into positions of the original text.
 */
#include "ui/manual/OstrelManualText.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace q51::manualtext
{
namespace
{
bool latin1Lower(juce::juce_wchar c)
{
    // 0xF7 is the division sign, which has no case.
    return c >= 0xE0 && c <= 0xFE && c != 0xF7;
}
bool latin1Upper(juce::juce_wchar c)
{
    // 0xD7, the multiplication sign, is likewise left out.
    return c >= 0xC0 && c <= 0xDE && c != 0xD7;
}
// Latin Extended-A pairs capital and small letters as even and odd code points, except in
// 0x0139–0x0148 and 0x0179–0x017E, where the capital is the odd one; 0x0138 and 0x0149 have no pair.
bool extendedA(juce::juce_wchar c)
{
    // 0x0130 and 0x0131, the dotted capital and the dotless small i, are left out because their
    // case partners lie outside this block.
    return c >= 0x0100 && c <= 0x017E && c != 0x0130 && c != 0x0131 && c != 0x0138 && c != 0x0149;
}
bool capitalIsOdd(juce::juce_wchar c)
{
    return (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
}
} // namespace

juce::juce_wchar upper(juce::juce_wchar c)
{
    const auto mapped = static_cast<juce::juce_wchar>(std::towupper(static_cast<wint_t>(c)));
    if (mapped != c) return mapped;
    // Latin-1 small letters sit 0x20 above their capitals: 0xE9 gives 0xC9.
    if (latin1Lower(c)) return c - 0x20;
    // The capital of 0xFF lies outside Latin-1, at U+0178.
    if (c == 0xFF) return 0x178;
    if (extendedA(c))
    {
        const bool odd = (c & 1) != 0;
        // For example 0x0101 is odd outside the swapped ranges, so small, and gives 0x0100; 0x013A
        // is even inside 0x0139–0x0148, so also small, and gives 0x0139.
        const bool isSmall = capitalIsOdd(c) ? !odd : odd;
        if (isSmall) return c - 1;
    }
    return c;
}

juce::juce_wchar lower(juce::juce_wchar c)
{
    const auto mapped = static_cast<juce::juce_wchar>(std::towlower(static_cast<wint_t>(c)));
    if (mapped != c) return mapped;
    if (latin1Upper(c)) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if (extendedA(c))
    {
        const bool odd = (c & 1) != 0;
        const bool isCapital = capitalIsOdd(c) ? odd : !odd;
        if (isCapital) return c + 1;
    }
    return c;
}

namespace
{
template <class Map> juce::String mapped(const juce::String& s, Map map)
{
    std::vector<juce::juce_wchar> buffer;
    buffer.reserve(static_cast<std::size_t>(s.length()) + 1);
    for (auto p = s.getCharPointer(); !p.isEmpty();)
        buffer.push_back(map(p.getAndAdvance()));
    // The terminating zero lets juce::String read the UTF-32 buffer as a C string.
    buffer.push_back(0);
    return juce::String(juce::CharPointer_UTF32(buffer.data()));
}
} // namespace

juce::String upperCased(const juce::String& s)
{
    return mapped(s, upper);
}

juce::String folded(const juce::String& s)
{
    return mapped(s, lower);
}

SearchForm searchFormOf(const juce::String& s)
{
    std::vector<juce::juce_wchar> buffer;
    SearchForm form;
    buffer.reserve(static_cast<std::size_t>(s.length()) + 1);
    form.from.reserve(static_cast<std::size_t>(s.length()) + 1);
    int at = 0;
    for (auto p = s.getCharPointer(); !p.isEmpty();)
    {
        // Pushed before the character is read, so each entry holds where that search-form
        // character starts in the original.
        form.from.push_back(at);
        auto rest = p;
        const juce::juce_wchar c = p.getAndAdvance();
        ++at;
        // rest[1] is the character after the full stop; at the text's end it is zero, and && keeps
        // rest[2] from being read. For "a...b" the text becomes "a…b" and from becomes [0, 1, 4,
        // 5].
        if (c == '.' && rest[1] == '.' && rest[2] == '.')
        {
            buffer.push_back(0x2026);
            p += 2;
            at += 2;
        }
        else if (c == 0x2212)
            buffer.push_back('-');
        else if (c == 0x266F)
            buffer.push_back('#');
        else
            buffer.push_back(lower(c));
    }
    // The extra entry is the original length, so from[at + length] is valid for a hit that ends at
    // the text's end.
    form.from.push_back(at);
    buffer.push_back(0);
    form.text = juce::String(juce::CharPointer_UTF32(buffer.data()));
    return form;
}

juce::String searchForm(const juce::String& s)
{
    return searchFormOf(s).text;
}

int indexOfIgnoringCase(const juce::String& haystack, const juce::String& needle, int from)
{
    if (needle.isEmpty()) return -1;
    const SearchForm hay = searchFormOf(haystack);
    // from rises strictly, so lower_bound finds the first search-form character starting at or
    // after `from`; a position inside a folded "..." moves on to the next character, and a
    // position at or past the end finds nothing.
    const auto start = std::lower_bound(hay.from.begin(), hay.from.end(), std::max(from, 0));
    if (start == hay.from.end()) return -1;
    const int at = hay.text.indexOf(static_cast<int>(start - hay.from.begin()), searchForm(needle));
    return at < 0 ? -1 : hay.from[static_cast<std::size_t>(at)];
}

std::vector<juce::Range<int>> occurrencesIgnoringCase(const juce::String& haystack,
                                                      const juce::String& needle)
{
    if (needle.isEmpty()) return {};
    return occurrencesIgnoringCase(searchFormOf(haystack), needle);
}

std::vector<juce::Range<int>> occurrencesIgnoringCase(const SearchForm& hay, const juce::String& needle)
{
    std::vector<juce::Range<int>> found;
    const juce::String pin = searchForm(needle);
    if (pin.isEmpty()) return found;
    // Each search resumes after the previous hit's end, so hits never overlap: "aa" in "aaa" is
    // found once. Both ends go through from, so a hit on a folded "..." covers all three full
    // stops.
    for (int at = hay.text.indexOf(pin); at >= 0; at = hay.text.indexOf(at + pin.length(), pin))
        found.emplace_back(hay.from[static_cast<std::size_t>(at)],
                           hay.from[static_cast<std::size_t>(at + pin.length())]);
    return found;
}

bool containsIgnoringCase(const juce::String& haystack, const juce::String& needle)
{
    return indexOfIgnoringCase(haystack, needle) >= 0;
}

juce::String trimmedSpaces(const juce::String& s)
{
    return s.trimCharactersAtStart(" \t").trimCharactersAtEnd(" \t");
}

} // namespace q51::manualtext
