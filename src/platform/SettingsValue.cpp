/*
 * Turns a SettingsValue into its tagged byte form and back, and reads any value as a double,
 * integer, bool, number or flag. Encoding walks the variant with std::visit and recurses into
 * dictionaries, appending to one growing buffer. Decoding runs a Reader that keeps a position in
 * the input span; each of its reads checks the bytes left before taking any, so short or malformed
 * input yields none instead of reading past the end. The converting readers share the string
 * parsers below, which look only at a leading number or letter and ignore what follows.
 */
#include "platform/SettingsValue.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

// Tagged binary form: one tag byte (the Kind + 1), then
//   bytes, string: length as LEB128, then the bytes
//   real, integer: 8 bytes, little-endian (the double's bit pattern)
//   boolean:       one byte, 0 or 1
//   dictionary:    entry count as LEB128, then per entry the key (length, bytes) and a tagged value
// Decoding checks every length against what is left and accepts no trailing bytes.
namespace q51
{
namespace
{
// Writes `n` in 7-bit groups, lowest first, with the top bit set on every byte but the last: 300
// becomes 0xAC 0x02, and 0 still writes one byte because the body runs before the test.
void putLength(Bytes& out, std::uint64_t n)
{
    do
    {
        std::uint8_t b = n & 0x7f;
        n >>= 7;
        out.push_back(n ? (b | 0x80) : b);
    } while (n);
}

// Lowest byte first, so the stored form does not depend on the host's byte order.
void putWord(Bytes& out, std::uint64_t w)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
}

void putText(Bytes& out, std::string_view s)
{
    putLength(out, s.size());
    out.insert(out.end(), s.begin(), s.end());
}

void encode(Bytes& out, const SettingsValue& value)
{
    // The tag is the variant index plus one, so a string (index 4) gets tag 5, matching the cases
    // Reader::value decodes.
    out.push_back(static_cast<std::uint8_t>(static_cast<int>(value.kind()) + 1));
    std::visit(
        [&](const auto& v)
        {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Bytes>)
            {
                putLength(out, v.size());
                out.insert(out.end(), v.begin(), v.end());
            }
            else if constexpr (std::is_same_v<T, double>)
                putWord(out, std::bit_cast<std::uint64_t>(v));
            else if constexpr (std::is_same_v<T, bool>)
                out.push_back(v ? 1 : 0);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                putWord(out, static_cast<std::uint64_t>(v));
            else if constexpr (std::is_same_v<T, std::string>)
                putText(out, v);
            else
            {
                // std::map iterates keys in sorted order, so equal dictionaries encode to
                // identical bytes.
                putLength(out, v.size());
                for (const auto& [key, item] : v)
                {
                    putText(out, key);
                    encode(out, item);
                }
            }
        },
        value.storage);
}

// Reads from a span it does not own, so the bytes must outlive the Reader; pos_ only moves forward
// and never passes the end.
class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

    bool atEnd() const { return pos_ == in_.size(); }

    std::optional<std::uint8_t> byte()
    {
        if (pos_ >= in_.size()) return std::nullopt;
        return in_[pos_++];
    }

    std::optional<std::uint64_t> length()
    {
        std::uint64_t n = 0;
        // At most ten bytes (shifts 0 through 63); a longer run of continuation bytes is rejected.
        for (int shift = 0; shift < 64; shift += 7)
        {
            auto b = byte();
            if (!b) return std::nullopt;
            n |= std::uint64_t(*b & 0x7f) << shift;
            if (!(*b & 0x80))
                return n <= in_.size() - pos_ ? std::optional(n) : std::nullopt; // must fit what is left
        }
        return std::nullopt;
    }

    std::optional<std::uint64_t> word()
    {
        // Same byte order putWord writes; with fewer than eight bytes left it fails without moving
        // pos_.
        if (in_.size() - pos_ < 8) return std::nullopt;
        std::uint64_t w = 0;
        for (int i = 0; i < 8; ++i)
            w |= std::uint64_t(in_[pos_ + i]) << (8 * i);
        pos_ += 8;
        return w;
    }

    std::span<const std::uint8_t> take(std::uint64_t n) // n already checked by length()
    {
        auto s = in_.subspan(pos_, n);
        pos_ += n;
        return s;
    }

    // Reads one tagged value into `out`; false when the input is malformed.
    bool value(SettingsValue& out, int depth)
    {
        auto tag = byte();
        if (!tag) return false;
        // Tags are Kind + 1, so 0 or anything above 6 is malformed; real and integer share the
        // eight-byte read and differ only in how the word is reinterpreted.
        switch (*tag)
        {
        case 1:
        {
            auto n = length();
            if (!n) return false;
            auto s = take(*n);
            out.storage = Bytes(s.begin(), s.end());
            return true;
        }
        case 2:
        case 4:
        {
            auto w = word();
            if (!w) return false;
            if (*tag == 2)
                out.storage = std::bit_cast<double>(*w);
            else
                out.storage = static_cast<std::int64_t>(*w);
            return true;
        }
        case 3:
        {
            auto b = byte();
            // Only 0 or 1 is accepted, so each bool has exactly one encoding.
            if (!b || *b > 1) return false;
            out.storage = *b == 1;
            return true;
        }
        case 5:
        {
            auto s = text();
            if (!s) return false;
            out.storage = std::move(*s);
            return true;
        }
        case 6:
        {
            // `depth` counts the dictionaries enclosing this one and the top-level call passes 0,
            // so dictionaries nest at most maxSettingsNesting deep.
            if (depth >= maxSettingsNesting) return false;
            auto count = length(); // each entry takes at least two bytes, so this bounds the loop
            if (!count) return false;
            SettingsDictionary dict;
            for (std::uint64_t i = 0; i < *count; ++i)
            {
                auto key = text();
                SettingsValue item;
                // emplace reports false for a key already present, so a repeated key fails the
                // whole decode rather than letting one copy win.
                if (!key || !value(item, depth + 1) || !dict.emplace(std::move(*key), std::move(item)).second)
                    return false; // malformed, or a key twice
            }
            out.storage = std::move(dict);
            return true;
        }
        default:
            return false;
        }
    }

private:
    std::optional<std::string> text()
    {
        auto n = length();
        if (!n) return std::nullopt;
        auto s = take(*n);
        return std::string(s.begin(), s.end());
    }

    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
};

// `s` without its leading blanks.
std::string_view skipBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n'))
        s.remove_prefix(1);
    return s;
}

// The number at the start of `s` (after blanks and a sign), or none when it starts with none.
std::optional<double> leadingNumber(std::string_view s)
{
    s = skipBlanks(s);
    bool negative = false;
    // The sign is taken off here and applied after parsing, since std::from_chars accepts neither
    // a leading '+' nor leading blanks.
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
    {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    double d = 0;
    // from_chars reads the number at the front and ignores the rest, so "12px" gives 12 while "px"
    // gives none; it also accepts "inf" and "nan".
    if (std::from_chars(s.data(), s.data() + s.size(), d).ec != std::errc()) return std::nullopt;
    return negative ? -d : d;
}

double parseDouble(std::string_view s)
{
    return leadingNumber(s).value_or(0.0);
}

// Toward zero and clamped: 2.9 gives 2, -2.9 gives -2, 1e20 gives the int64 maximum, NaN gives 0.
std::int64_t truncated(double d)
{
    if (std::isnan(d)) return 0;
    constexpr double top = 9223372036854775807.0; // rounds up to 2^63
    // With `top` equal to 2^63, the first value the cast could not hold clamps here instead.
    if (d >= top) return std::numeric_limits<std::int64_t>::max();
    if (d <= -top) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

std::int64_t parseInteger(std::string_view s)
{
    s = skipBlanks(s);
    // Integer from_chars takes a '-' but not a '+', so only the plus is removed.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t i = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
    // "99999999999999999999" overflows int64 and reads through the double path as the clamped
    // maximum.
    if (ec == std::errc::result_out_of_range) return truncated(parseDouble(s));
    if (ec != std::errc()) return 0;
    // Other trailing text is ignored: "12px" reads 12, while "2.7" goes through the double path
    // and truncates to 2.
    if (end != s.data() + s.size() && (*end == '.' || *end == 'e' || *end == 'E'))
        return truncated(parseDouble(s)); // "1e3" reads as 1000
    return i;
}

// True when the text, after blanks, a sign and leading zeros, starts with y, t or a digit 1 to 9:
// "Yes", "-1" and "007" are true; "no", "0" and "0.5" are false, the last because '.' follows the
// zeros.
bool parseBool(std::string_view s)
{
    s = skipBlanks(s);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    while (!s.empty() && s.front() == '0')
        s.remove_prefix(1);
    return !s.empty() && std::string_view("YyTt123456789").find(s.front()) != std::string_view::npos;
}
} // namespace

// Bytes and dictionaries read as 0; a bool reads as 0 or 1.
double readDouble(const SettingsValue& value)
{
    return std::visit(
        [](const auto& v) -> double
        {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>)
                return v;
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>)
                return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, std::string>)
                return parseDouble(v);
            else
                return 0.0;
        },
        value.storage);
}

std::int64_t readInteger(const SettingsValue& value)
{
    return std::visit(
        [](const auto& v) -> std::int64_t
        {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, double>)
                return truncated(v);
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>)
                return static_cast<std::int64_t>(v);
            else if constexpr (std::is_same_v<T, std::string>)
                return parseInteger(v);
            else
                return 0;
        },
        value.storage);
}

bool readBool(const SettingsValue& value)
{
    return std::visit(
        [](const auto& v) -> bool
        {
            using T = std::decay_t<decltype(v)>;
            // NaN compares unequal to 0, so it is excluded explicitly and reads as false.
            if constexpr (std::is_same_v<T, double>)
                return v != 0.0 && !std::isnan(v);
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>)
                return v != 0;
            else if constexpr (std::is_same_v<T, std::string>)
                return parseBool(v);
            else
                return false;
        },
        value.storage);
}

std::optional<double> readNumber(const SettingsValue& value)
{
    return std::visit(
        [](const auto& v) -> std::optional<double>
        {
            using T = std::decay_t<decltype(v)>;
            std::optional<double> d;
            if constexpr (std::is_same_v<T, double>)
                d = v;
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t>)
                d = static_cast<double>(v);
            else if constexpr (std::is_same_v<T, std::string>)
                d = leadingNumber(v);
            // A NaN, stored as a double or parsed from text such as "nan", yields none so the
            // caller keeps its default.
            if (d && std::isnan(*d)) return std::nullopt;
            return d;
        },
        value.storage);
}

std::optional<bool> readFlag(const SettingsValue& value)
{
    // A stored bool is returned as is, before any conversion.
    if (value.as<bool>()) return *value.as<bool>();
    // Numbers and text that starts with a number read as true when non-zero: "0" gives false, "2
    // items" gives true.
    if (const auto d = readNumber(value)) return *d != 0.0;
    const auto* text = value.as<std::string>();
    if (!text) return std::nullopt;
    const auto s = skipBlanks(*text);
    if (s.empty()) return std::nullopt;
    // Only the first letter counts, so "yes", "True" and "Y" read as true and "no" or "false" as
    // false.
    if (std::string_view("YyTt").find(s.front()) != std::string_view::npos) return true;
    if (std::string_view("NnFf").find(s.front()) != std::string_view::npos) return false;
    return std::nullopt;
}

// Builds into a fresh buffer, in the form decodeSettingsValue reads back.
Bytes encodeSettingsValue(const SettingsValue& value)
{
    Bytes out;
    encode(out, value);
    return out;
}

std::optional<SettingsValue> decodeSettingsValue(std::span<const std::uint8_t> bytes)
{
    Reader reader(bytes);
    SettingsValue value;
    // The whole span must be exactly one value: an empty span, a value followed by extra bytes, or
    // any malformed part gives none.
    if (!reader.value(value, 0) || !reader.atEnd()) return std::nullopt;
    return value;
}
} // namespace q51
