#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// The byte level of a Standard MIDI File, for every reader of one (the pattern import, the
// headless renderer): the header, the chunks and each track's events, under one set of limits.
// It reads the bytes as they are and says where they break the format; each reader decides what
// that means for it. The file may be hostile: every read is bounds-checked, every step advances
// through the bytes, and nothing is allocated. Pure; any thread.
namespace q51::smf
{

// Larger files are refused before they are read: patterns and songs are far smaller.
inline constexpr std::size_t maxFileBytes = std::size_t{4} << 20;
// A variable-length quantity may have any number of bytes but no more than 64 bits of value. A
// track's ticks stop short of this, so every step and time computed from them stays exact.
inline constexpr std::uint64_t maxTick = std::uint64_t{1} << 56;

// The header chunk: "MThd", the length it gives itself and its three fields, big-endian.
struct Header
{
    std::uint32_t length = 0; // the chunk's data, normally 6; chunks follow it
    std::uint16_t format = 0;
    std::uint16_t tracks = 0;
    std::uint16_t division = 0; // ticks per quarter note, or SMPTE time with the top bit set
};
// None when the bytes are shorter than a header or do not begin with "MThd".
std::optional<Header> readHeader(std::span<const std::uint8_t> file);

// One chunk: its tag and its data, cut at the end of the file when its length runs past it.
struct Chunk
{
    std::string_view tag;
    std::span<const std::uint8_t> data;
    bool cutShort = false; // its length ran past the end of the file
};

// The chunks from `offset` on, as long as a chunk's 8-byte tag and length fit; a chunk cut short
// is the last.
class Chunks
{
public:
    Chunks(std::span<const std::uint8_t> file, std::size_t offset) : file_(file), at_(offset) {}
    std::optional<Chunk> next();

private:
    std::span<const std::uint8_t> file_;
    std::size_t at_;
};

// A status of none: data bytes with no running status before them.
inline constexpr int noStatus = -1;

// Data bytes of a message with `status`: one for C0…DF, two for every other (system statuses
// and data with no status included).
inline int messageDataBytes(int status)
{
    return status >= 0xC0 && status <= 0xDF ? 1 : 2;
}

struct TrackEvent
{
    enum class Kind
    {
        message, // a channel message, or any other status with its data bytes
        meta,    // FF
        sysex,   // F0 or F7
    };
    Kind kind = Kind::message;
    std::uint64_t tick = 0;
    int status = noStatus;             // a message's status byte (noStatus: none), or F0 / F7 / FF
    std::uint8_t data1 = 0, data2 = 0; // a message's data bytes as read (a new status's may be ≥ 0x80)
    std::uint8_t metaType = 0;
    std::span<const std::uint8_t> data; // a meta or sysex event's data, cut at the track's end
    bool cutShort = false;              // a meta or sysex event's length ran past the track's end
};

// Why a track's events ended.
enum class TrackEnd
{
    reading,       // not yet
    bytes,         // every byte read
    badDelta,      // a delta time cut off, past 64 bits, or taking the ticks past maxTick
    cutAfterDelta, // no byte after a delta time
    badMeta,       // a meta event without its type or with a bad length
    badSysex,      // a system exclusive event with a bad length
    cutMessage,    // a message whose data bytes do not fit
};

// A track's events in file order, with running status: a byte with its high bit set is a status,
// any other byte the first data byte under the running status, which meta and system exclusive
// events clear. An end-of-track event is an event like any other.
class TrackEvents
{
public:
    explicit TrackEvents(std::span<const std::uint8_t> track) : bytes_(track) {}

    // The next event; none once the track has ended (end() says why).
    std::optional<TrackEvent> next();
    TrackEnd end() const { return end_; }
    // The tick reached so far, with a delta time read before the track ended.
    std::uint64_t tick() const { return tick_; }

private:
    bool quantity(std::uint64_t& value);
    std::optional<TrackEvent> stop(TrackEnd why);
    void body(std::uint64_t length, TrackEvent& event);

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::uint64_t tick_ = 0;
    int running_ = noStatus;
    TrackEnd end_ = TrackEnd::reading;
};

} // namespace q51::smf
