#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

// One typed value of a settings suite: bytes, double, bool, integer, string or a dictionary of
// such values (nested). A plain value type; the codec turns one into a compact tagged binary form
// and back, rejecting malformed input instead of trusting it.
namespace q51
{
using Bytes = std::vector<std::uint8_t>;

struct SettingsValue;
using SettingsDictionary = std::map<std::string, SettingsValue, std::less<>>;

struct SettingsValue
{
    // The order of the alternatives is the order of `Kind`.
    using Storage = std::variant<Bytes, double, bool, std::int64_t, std::string, SettingsDictionary>;
    enum class Kind
    {
        bytes,
        real,
        boolean,
        integer,
        string,
        dictionary
    };

    Storage storage;

    SettingsValue() : storage(Bytes{}) {}
    SettingsValue(Bytes b) : storage(std::move(b)) {}
    SettingsValue(double d) : storage(d) {}
    SettingsValue(bool b) : storage(b) {}
    SettingsValue(std::int64_t i) : storage(i) {}
    SettingsValue(int i) : storage(std::int64_t{i}) {}
    SettingsValue(std::string s) : storage(std::move(s)) {}
    SettingsValue(const char* s) : storage(std::string(s)) {} // not a bool
    SettingsValue(SettingsDictionary d) : storage(std::move(d)) {}

    Kind kind() const { return static_cast<Kind>(storage.index()); }
    template <class T> const T* as() const { return std::get_if<T>(&storage); }

    bool operator==(const SettingsValue&) const = default;
};

// Readings in the manner of user defaults: numbers convert into each other (doubles truncate
// toward zero, clamped), a bool reads as 0 or 1, a string is parsed from its start ("true", "yes"
// and non-zero numbers read as true); bytes and dictionaries read as 0 / false.
double readDouble(const SettingsValue& value);
std::int64_t readInteger(const SettingsValue& value);
bool readBool(const SettingsValue& value);

// Decoding readings: the value when it holds one of that kind (numbers, bools and a text that
// starts with a number convert as above; a text starting with y/t or n/f is a flag); none for
// bytes, a dictionary, other text and NaN, so that a damaged value leaves the reader's default.
std::optional<double> readNumber(const SettingsValue& value);
std::optional<bool> readFlag(const SettingsValue& value);

// Dictionaries nest at most this deep; deeper input does not decode.
inline constexpr int maxSettingsNesting = 64;

Bytes encodeSettingsValue(const SettingsValue& value);
std::optional<SettingsValue> decodeSettingsValue(std::span<const std::uint8_t> bytes);
} // namespace q51
