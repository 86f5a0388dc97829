/*
 * Each helper returns a fresh byte vector that callers concatenate. Event helpers prefix a message
 * with its delta time, track wraps the events in an MTrk chunk with a big-endian length, and file
 * puts the header in front. Nothing checks ranges or structure, so tests can assemble malformed
 * input as readily as valid files.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// Builds Standard MIDI Files byte by byte for the tests of the MIDI readers.
namespace q51::test::midi
{
using Bytes = std::vector<std::uint8_t>;

inline void append(Bytes& to, const Bytes& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

inline Bytes text(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

// A variable-length quantity, most significant group first.
inline Bytes vlq(std::uint64_t value)
{
    // Seven-bit groups are produced low first, and each higher group is inserted at the front with
    // 0x80 set. For example, 200 gives 0x48, then 1 becomes 0x81 at the front, giving {0x81,
    // 0x48}. Zero yields the single byte 0x00.
    Bytes groups{static_cast<std::uint8_t>(value & 0x7F)};
    while (value >>= 7)
        groups.insert(groups.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return groups;
}

inline Bytes be32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// "MThd", length 6, format 1, one track, the division bytes.
inline Bytes header(std::uint8_t divisionHigh, std::uint8_t divisionLow)
{
    Bytes h = text("MThd");
    append(h, be32(6));
    append(h, {0, 1, 0, 1, divisionHigh, divisionLow});
    return h;
}

inline Bytes header(int division)
{
    // The division is split big-endian, so 480 becomes 0x01 and 0xE0, and bits above the low 16
    // are dropped.
    return header(static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division));
}

inline Bytes chunk(std::string_view tag, const Bytes& data)
{
    Bytes c = text(tag);
    // The length counts only the data bytes, not the tag or the length field itself.
    append(c, be32(static_cast<std::uint32_t>(data.size())));
    append(c, data);
    return c;
}

inline Bytes track(std::initializer_list<Bytes> events)
{
    Bytes data;
    for (const auto& e : events)
        append(data, e);
    return chunk("MTrk", data);
}

inline Bytes file(int division, std::initializer_list<Bytes> chunks)
{
    Bytes f = header(division);
    for (const auto& c : chunks)
        append(f, c);
    return f;
}

// Events, each with its delta time.
inline Bytes event(std::uint64_t delta, Bytes message)
{
    Bytes e = vlq(delta);
    append(e, message);
    return e;
}

inline Bytes on(std::uint64_t delta, int key, int velocity = 100, int channel = 0)
{
    return event(delta, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
                         static_cast<std::uint8_t>(velocity)});
}

inline Bytes off(std::uint64_t delta, int key, int channel = 0)
{
    return event(delta, {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0x40});
}

inline Bytes meta(std::uint64_t delta, std::uint8_t type, const Bytes& data)
{
    Bytes m{0xFF, type};
    // The meta length is itself a variable-length quantity, so data of 128 bytes or more takes two
    // length bytes.
    append(m, vlq(data.size()));
    append(m, data);
    return event(delta, m);
}

inline Bytes endOfTrack(std::uint64_t delta = 0)
{
    return meta(delta, 0x2F, {});
}

inline Bytes tempo(std::uint32_t microseconds)
{
    // Only the low 24 bits are written, high byte first, so 500000 (0x07A120) gives 0x07, 0xA1,
    // 0x20.
    return meta(0, 0x51,
                {static_cast<std::uint8_t>(microseconds >> 16), static_cast<std::uint8_t>(microseconds >> 8),
                 static_cast<std::uint8_t>(microseconds)});
}

inline Bytes textEvent(std::string_view s)
{
    return meta(0, 0x01, text(s));
}
inline Bytes trackName(std::string_view s)
{
    return meta(0, 0x03, text(s));
}

inline Bytes keySignature(int sf, int minorByte)
{
    // The count passes through int8_t, so a negative value such as -2 is written as its
    // two's-complement byte 0xFE.
    return meta(
        0, 0x59,
        {static_cast<std::uint8_t>(static_cast<std::int8_t>(sf)), static_cast<std::uint8_t>(minorByte)});
}

// A file of one track, one note of `key` a sixteenth long at 96 ticks a beat.
inline Bytes oneNoteFile(int key)
{
    Bytes events;
    append(events, on(0, key, 100));
    append(events, off(24, key));
    append(events, endOfTrack());
    Bytes file = header(96);
    append(file, chunk("MTrk", events));
    return file;
}

} // namespace q51::test::midi
