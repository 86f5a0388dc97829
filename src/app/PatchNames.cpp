/*
 * Upper-casing and character-counted cutting of UTF-8 names, done by hand on code points. decodeAt
 * reads one code point or flags one malformed byte, and appendUTF8 writes one back. upperCased
 * maps each code point through simpleUpper, which uses a private UTF-8 locale. firstCharacters
 * groups code points into user-perceived characters with the help of extendsCharacter and
 * isRegionalIndicator. savedName chains these functions: cut, then upper-case, then cut again.
 */
#include "app/PatchNames.h"

#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace q51
{
namespace
{
struct CodePoint
{
    char32_t value;
    std::size_t length; // bytes; 1 for a malformed byte, whose value is then U+FFFD
};

// A malformed byte yields length 1, so callers step past it alone and resume at the next byte.
CodePoint decodeAt(std::string_view s, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                         : lead >= 0xE0                ? 3
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                                                       : 0;
    // A lead byte that cannot start a sequence, or a sequence running past the end, counts as one
    // malformed byte.
    if (length == 0 || at + length > s.size()) return {0xFFFD, 1};
    char32_t value = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < length; ++i)
    {
        if ((byte(at + i) & 0xC0) != 0x80) return {0xFFFD, 1};
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // Values that a shorter form could hold, surrogates and values above U+10FFFF are rejected as
    // malformed.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {0xFFFD, 1};
    return {value, length};
}

void appendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A UTF-8 character-type locale of our own, so the process's global locale is never touched.
locale_t utf8Locale()
{
    // The static is built once, on first use; if neither locale exists it stays null and only
    // ASCII is upper-cased.
    static const locale_t locale = []
    {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    }();
    return locale;
}

char32_t simpleUpper(char32_t c)
{
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    // towupper_l takes a wchar_t-sized value, so code points are passed only where wchar_t holds
    // them whole; otherwise the character stays unchanged.
    if (const locale_t l = utf8Locale(); l && sizeof(wchar_t) >= 4)
        return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), l));
    return c;
}

// Parts that join the character before them into one user-perceived character.
bool extendsCharacter(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x05BD) ||
           (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || (c >= 0x0E31 && c <= 0x0E3A) ||
           (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}
} // namespace

std::string upperCased(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();)
    {
        const auto cp = decodeAt(text, at);
        // A real U+FFFD in the text decodes with length 3, so only malformed bytes take this
        // branch.
        if (cp.value == 0xFFFD && cp.length == 1 && static_cast<unsigned char>(text[at]) >= 0x80)
            out += text[at]; // malformed: kept byte for byte
        else if (cp.value == 0x00DF)
            out += "SS";
        else
            appendUTF8(out, simpleUpper(cp.value));
        at += cp.length;
    }
    return out;
}

std::string firstCharacters(std::string_view text, std::size_t count)
{
    std::size_t at = 0;
    std::size_t characters = 0;
    char32_t previous = 0;
    bool openFlag = false; // one regional indicator seen, waiting for its pair
    while (at < text.size())
    {
        const auto cp = decodeAt(text, at);
        // The first code point never joins, so with `count` 0 the loop breaks at once and returns
        // "".
        const bool joins = characters > 0 && (extendsCharacter(cp.value) || previous == 0x200D ||
                                              (openFlag && isRegionalIndicator(cp.value)) ||
                                              (previous == '\r' && cp.value == '\n'));
        if (!joins)
        {
            if (characters == count) break;
            ++characters;
            // A flag's first regional indicator opens it, so only its second one joins.
            openFlag = isRegionalIndicator(cp.value);
        }
        else if (isRegionalIndicator(cp.value))
            openFlag = false;
        previous = cp.value;
        at += cp.length;
    }
    return std::string(text.substr(0, at));
}

std::string savedName(std::string_view typed)
{
    // Capitals map each character to one or more, so those of the first characters come first.
    return firstCharacters(upperCased(firstCharacters(typed, savedNameLength)), savedNameLength);
}

} // namespace q51
