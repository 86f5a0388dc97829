#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Reads a note pattern out of a Standard MIDI File: notes quantised to 16th-note steps, the length
// in bars, tempo, role, key, name and feel. An "OSTREL PATTERN · feel · ROLE" text event may name
// role and feel. Hostile files are expected: the reader never reads out of bounds, always ends,
// and uses memory in proportion to the file.
// Stateless: every function may run on any thread.
namespace q51::OstrelPatternFile
{

enum class Role
{
    drums,
    bass,
    harmony,
    lead,
    other,
};

inline constexpr std::array<Role, 5> allRoles{Role::drums, Role::bass, Role::harmony, Role::lead,
                                              Role::other};

// "DRUMS", "BASS", "HARMONY", "LEAD", "OTHER".
std::string_view rawValue(Role role);
// Exact, case-sensitive match of a raw value; anything else gives no role.
std::optional<Role> roleFromRawValue(std::string_view raw);

struct Key
{
    int tonic = 0; // pitch class 0…11, 0 = C
    bool minor = false;
    bool operator==(const Key&) const = default;
};

struct Note
{
    std::int64_t step = 0;   // 16th-note step from the start
    std::int64_t key = 0;    // note number as read: 0…127 in a well-formed file, at most 255
    int velocity = 127;      // 1…127
    std::int64_t length = 1; // steps, at least 1
    bool operator==(const Note&) const = default;
};

struct Pattern
{
    std::string name;
    Role role = Role::other;
    double bpm = 120.0;
    std::int64_t bars = 1; // at least 1; every note starts inside
    std::optional<Key> key;
    std::vector<Note> notes; // by start time, then note number; no two share step and key
    std::optional<std::string> feel;
    bool operator==(const Pattern&) const = default;
};

// The fields of a fallback name such as "Deep · 120 BPM · 2 BARS · A MINOR".
struct Header
{
    std::string text;
    std::optional<std::int64_t> bpm;
    std::optional<std::int64_t> bars;
    std::optional<Key> key;
    bool operator==(const Header&) const = default;
};

// The whole reader. None when the bytes are no usable Standard MIDI File (too short, no "MThd",
// division 0 or SMPTE). `name` is a fallback name that may carry header fields; `role`, when
// given, overrides every role found in the file.
std::optional<Pattern> read(std::span<const std::uint8_t> data, std::string_view name = {},
                            std::optional<Role> role = std::nullopt);

Header parseHeader(std::string_view text);

// "Eb minor", "F#m", "Bb", "G♯", "C maj"…
std::optional<Key> parseKeyName(std::string_view text);

// The key of a MIDI key signature: sf sharps (negative: flats), major or minor.
std::optional<Key> keyFromSignature(int sf, bool minor);

// "C", "C#", … "B" by pitch class.
inline constexpr std::array<std::string_view, 12> sharpNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                             "F#", "G",  "G#", "A",  "A#", "B"};

} // namespace q51::OstrelPatternFile
