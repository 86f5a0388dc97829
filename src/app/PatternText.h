#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers of the pattern-file reader: field splitting at "·", trimming, strict UTF-8
// checks, ASCII capitals and integer parsing that never overflows. Pure functions.
namespace q51::patterntext
{

inline constexpr std::string_view middleDot = "\xC2\xB7"; // U+00B7, the field separator

// Trims spaces and tabs at both ends.
inline std::string_view trim(std::string_view s)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Splits at every "·" and trims each field. Valid UTF-8 can't hold C2 B7 other than as U+00B7.
inline std::vector<std::string_view> splitFields(std::string_view s)
{
    std::vector<std::string_view> fields;
    for (;;)
    {
        const auto at = s.find(middleDot);
        if (at == std::string_view::npos)
        {
            fields.push_back(trim(s));
            return fields;
        }
        fields.push_back(trim(s.substr(0, at)));
        s.remove_prefix(at + middleDot.size());
    }
}

// Capitals for ASCII letters; other characters stay as they are.
inline std::string upper(std::string_view s)
{
    std::string out(s);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A decimal integer: an optional sign and one or more digits, nothing else. None on overflow.
inline std::optional<std::int64_t> parseInteger(std::string_view s)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
    {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(INT64_MAX) + 1; // |INT64_MIN|
    for (char c : s)
    {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative && magnitude == limit) return std::nullopt;
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates or code points
// above U+10FFFF.
inline bool isValidUTF8(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n)
    {
        const auto b = static_cast<std::uint8_t>(s[i]);
        if (b < 0x80)
        {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint8_t lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF)
            extra = 1;
        else if (b >= 0xE0 && b <= 0xEF)
        {
            extra = 2;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        }
        else if (b >= 0xF0 && b <= 0xF4)
        {
            extra = 3;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        }
        else
            return false;
        if (n - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k)
        {
            const auto c = static_cast<std::uint8_t>(s[i + k]);
            const std::uint8_t min = k == 1 ? lo : 0x80;
            const std::uint8_t max = k == 1 ? hi : 0xBF;
            if (c < min || c > max) return false;
        }
        i += extra + 1;
    }
    return true;
}

} // namespace q51::patterntext
