// Roles, key names, key signatures and the fields of a fallback name.
#include "app/OstrelPatternFile.h"
#include "app/PatternText.h"
#include "core/ScaleType.h"

#include <algorithm>
#include <utility>

namespace q51::OstrelPatternFile
{
namespace
{
namespace pt = patterntext;

// Indexed by Role's value in rawValue, so their order must follow the enum.
constexpr std::array<std::string_view, 5> roleNames{"DRUMS", "BASS", "HARMONY", "LEAD", "OTHER"};

// No "CB" and no "FB": C flat and F flat are no names here.
constexpr std::array<std::pair<std::string_view, int>, 5> flatNames{
    {{"DB", 1}, {"EB", 3}, {"GB", 6}, {"AB", 8}, {"BB", 10}}};

// Upper-case, as parseKeyName compares after upper-casing; the empty one lets a bare tonic mean
// major, and M means minor since a lower-case m is upper-cased.
constexpr std::array<std::string_view, 6> qualities{"", "M", "MIN", "MINOR", "MAJ", "MAJOR"};

bool isQuality(std::string_view q)
{
    return std::find(qualities.begin(), qualities.end(), q) != qualities.end();
}

bool isMinorQuality(std::string_view q)
{
    return q == "M" || q == "MIN" || q == "MINOR";
}

// Sharp names are tried first, then the five flats; DB gives 1.
std::optional<int> tonicOfName(std::string_view name)
{
    for (std::size_t i = 0; i < sharpNames.size(); ++i)
        if (sharpNames[i] == name) return static_cast<int>(i);
    for (const auto& [flat, tonic] : flatNames)
        if (flat == name) return tonic;
    return std::nullopt;
}

// Drops every occurrence: 120 BPM without " BPM" is 120.
std::string removeAll(std::string_view s, std::string_view what)
{
    std::string out;
    for (;;)
    {
        const auto at = s.find(what);
        if (at == std::string_view::npos)
        {
            out += s;
            return out;
        }
        out += s.substr(0, at);
        s.remove_prefix(at + what.size());
    }
}

// Up to the first space, or the whole string: 2 BARS gives 2.
std::string_view firstWord(std::string_view s)
{
    return s.substr(0, s.find(' '));
}
} // namespace

std::string_view rawValue(Role role)
{
    return roleNames[static_cast<std::size_t>(role)];
}

std::optional<Role> roleFromRawValue(std::string_view raw)
{
    for (auto role : allRoles)
        if (rawValue(role) == raw) return role;
    return std::nullopt;
}

// More than seven sharps or flats is no key. The major tonic is pitchClass of seven semitones per
// sharp; the minor one is nine above it, so a major tonic of 2 gives (2 + 9) % 12 = 11.
std::optional<Key> keyFromSignature(int sf, bool minor)
{
    if (sf < -7 || sf > 7) return std::nullopt;
    const int major = pitchClass(7 * sf);
    return Key{minor ? (major + 9) % 12 : major, minor};
}

std::optional<Key> parseKeyName(std::string_view text)
{
    // Upper-cased first, so a lower-case b flat reads as B and a lower-case m as M.
    const std::string capitals = pt::upper(text);
    const std::string_view s = pt::trim(capitals);
    if (s.empty() || std::string_view("ABCDEFG").find(s.front()) == std::string_view::npos)
        return std::nullopt;

    std::string name(1, s.front());
    std::string_view rest = s.substr(1);
    if (!rest.empty())
    {
        std::string_view accidental;
        // None of these is a prefix of another, so at most one matches.
        for (std::string_view a : {"#", "B", "\u266F", "\u266D"})
            if (rest.starts_with(a)) accidental = a;
        if (!accidental.empty())
        {
            const auto q = pt::trim(rest.substr(accidental.size()));
            // "BM" after a letter may be "B minor"; "B" followed by other text is no flat.
            const bool plainLetterB = accidental == "B" && !q.empty() && !isQuality(q);
            // BB gives B flat, EBM keeps the flat before the minor quality, and ABX keeps B as
            // text, so BX then fails the quality check.
            if (!plainLetterB)
            {
                name += (accidental == "#" || accidental == "\u266F") ? "#" : "B";
                rest.remove_prefix(accidental.size());
            }
        }
    }

    const auto quality = pt::trim(rest);
    if (!isQuality(quality)) return std::nullopt;
    // The letter and accidental must form a known name, so CB or E# give no key.
    const auto tonic = tonicOfName(name);
    if (!tonic) return std::nullopt;
    return Key{*tonic, isMinorQuality(quality)};
}

Header parseHeader(std::string_view text)
{
    const auto fields = pt::splitFields(text);
    Header header;
    // With fewer than two fields the whole text is the name and nothing is parsed.
    if (fields.size() < 2)
    {
        header.text = std::string(text);
        return header;
    }

    // The first field is always kept as text; each later one is tried as tempo, bars and key in
    // that order, each taken once, and kept as text otherwise.
    std::vector<std::string_view> kept{fields.front()};
    for (std::size_t i = 1; i < fields.size(); ++i)
    {
        const auto f = fields[i];
        const std::string u = pt::upper(f);
        if (!header.bpm)
        {
            // A tempo is an integer in 20…400 once " BPM" is removed, so both 120 BPM and a plain
            // 120 count.
            const auto value = pt::parseInteger(removeAll(u, " BPM"));
            if (value && *value >= 20 && *value <= 400)
            {
                header.bpm = value;
                continue;
            }
        }
        // A bars field ends in BAR or BARS and its first word is an integer.
        if (!header.bars && (u.ends_with("BAR") || u.ends_with("BARS")))
        {
            if (const auto count = pt::parseInteger(firstWord(u)))
            {
                header.bars = count;
                continue;
            }
        }
        // A key name counts only after the tempo, so a leading "A MINOR" stays part of the text.
        if (header.bpm && !header.key)
        {
            if (const auto key = parseKeyName(u))
            {
                header.key = key;
                continue;
            }
        }
        kept.push_back(f);
    }

    // Kept fields are joined with a spaced middle dot; fields Deep, 120 BPM, 2 BARS, A MINOR leave
    // text Deep, tempo 120, 2 bars and key tonic 9 minor.
    for (std::size_t i = 0; i < kept.size(); ++i)
    {
        if (i > 0) header.text += " \u00B7 ";
        header.text += kept[i];
    }
    return header;
}

} // namespace q51::OstrelPatternFile
