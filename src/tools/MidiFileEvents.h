#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Reads the channel messages of a Standard MIDI File (formats 0, 1 and 2; tempo map; SMPTE
// division) into one list timed in seconds, for the headless renderer. The file may be hostile:
// every read is bounds-checked and every loop advances through the bytes, so a reader never
// runs past the data or forever. Pure functions; any thread.
namespace q51::midifile
{

struct Event
{
    double seconds = 0.0;
    std::uint8_t status = 0; // channel message status byte (0x80…0xEF)
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

struct Result
{
    std::vector<Event> events; // in time order; ties keep track order, then file order
    std::string error;         // empty on success
};

namespace detail
{
class Cursor
{
public:
    Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool atEnd() const { return pos_ >= bytes_.size(); }
    std::size_t left() const { return bytes_.size() - pos_; }
    std::size_t pos() const { return pos_; }

    bool byte(std::uint8_t& out)
    {
        if (atEnd()) return false;
        out = bytes_[pos_++];
        return true;
    }
    bool peek(std::uint8_t& out) const
    {
        if (atEnd()) return false;
        out = bytes_[pos_];
        return true;
    }
    bool skip(std::uint64_t count)
    {
        if (count > left()) return false;
        pos_ += static_cast<std::size_t>(count);
        return true;
    }
    bool bigEndian(int size, std::uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < size; ++i)
        {
            std::uint8_t b = 0;
            if (!byte(b)) return false;
            out = (out << 8) | b;
        }
        return true;
    }
    // A variable-length quantity: at most four bytes (28 bits).
    bool vlq(std::uint32_t& out)
    {
        out = 0;
        for (int i = 0; i < 4; ++i)
        {
            std::uint8_t b = 0;
            if (!byte(b)) return false;
            out = (out << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return true;
        }
        return false;
    }
    std::span<const std::uint8_t> take(std::size_t count)
    {
        auto s = bytes_.subspan(pos_, count);
        pos_ += count;
        return s;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

struct TickEvent
{
    std::uint64_t tick;
    std::uint8_t status, data1, data2;
};

struct Tempo
{
    std::uint64_t tick;
    std::uint32_t microsPerQuarter;
};

inline int dataBytes(std::uint8_t status)
{
    return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
}

// One track's events; false with `error` set on a malformed event.
inline bool readTrack(std::span<const std::uint8_t> bytes, std::vector<TickEvent>& events,
                      std::vector<Tempo>& tempos, std::string& error)
{
    Cursor c(bytes);
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    while (!c.atEnd())
    {
        std::uint32_t delta = 0;
        if (!c.vlq(delta))
        {
            error = "bad delta time";
            return false;
        }
        tick += delta;
        std::uint8_t first = 0;
        if (!c.byte(first))
        {
            error = "track ends inside an event";
            return false;
        }
        if (first == 0xFF)
        {
            std::uint8_t type = 0;
            std::uint32_t length = 0;
            if (!c.byte(type) || !c.vlq(length) || length > c.left())
            {
                error = "bad meta event";
                return false;
            }
            auto body = c.take(length);
            if (type == 0x2F) return true; // end of track
            if (type == 0x51 && length == 3)
            {
                const std::uint32_t us =
                    (std::uint32_t{body[0]} << 16) | (std::uint32_t{body[1]} << 8) | body[2];
                if (us > 0) tempos.push_back({tick, us});
            }
            continue;
        }
        if (first == 0xF0 || first == 0xF7)
        {
            std::uint32_t length = 0;
            if (!c.vlq(length) || !c.skip(length))
            {
                error = "bad system exclusive event";
                return false;
            }
            running = 0;
            continue;
        }
        std::uint8_t status = first;
        std::uint8_t data[2] = {0, 0};
        int have = 0;
        if (first < 0x80)
        {
            if (running == 0)
            {
                error = "data byte without a status";
                return false;
            }
            status = running;
            data[0] = first;
            have = 1;
        }
        else if (first >= 0xF0)
        {
            error = "unexpected system message in a track";
            return false;
        }
        running = status;
        for (int i = have; i < dataBytes(status); ++i)
        {
            if (!c.byte(data[i]) || data[i] >= 0x80)
            {
                error = "bad channel message";
                return false;
            }
        }
        events.push_back({tick, status, data[0], data[1]});
    }
    return true; // a track without an end-of-track event ends with its bytes
}
} // namespace detail

inline constexpr std::size_t maxFileBytes = 64u << 20;

inline Result read(std::span<const std::uint8_t> bytes)
{
    Result result;
    if (bytes.size() > maxFileBytes)
    {
        result.error = "MIDI file is too large";
        return result;
    }
    detail::Cursor c(bytes);
    std::uint32_t magic = 0, headerLength = 0, format = 0, trackCount = 0, division = 0;
    if (!c.bigEndian(4, magic) || magic != 0x4D546864 /* MThd */ || !c.bigEndian(4, headerLength) ||
        headerLength < 6 || !c.bigEndian(2, format) || !c.bigEndian(2, trackCount) ||
        !c.bigEndian(2, division) || !c.skip(headerLength - 6))
    {
        result.error = "not a Standard MIDI File";
        return result;
    }
    if (format > 2)
    {
        result.error = "unknown MIDI file format " + std::to_string(format);
        return result;
    }

    // Seconds per tick for SMPTE time, else ticks per quarter note for the tempo map.
    double smpteSecondsPerTick = 0.0;
    std::uint32_t ticksPerQuarter = 0;
    if (division & 0x8000)
    {
        const int fps = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        const std::uint32_t ticksPerFrame = division & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || ticksPerFrame == 0)
        {
            result.error = "bad SMPTE time division";
            return result;
        }
        smpteSecondsPerTick = 1.0 / ((fps == 29 ? 29.97 : fps) * ticksPerFrame);
    }
    else
    {
        ticksPerQuarter = division;
        if (ticksPerQuarter == 0)
        {
            result.error = "time division is zero";
            return result;
        }
    }

    std::vector<detail::TickEvent> events;
    std::vector<detail::Tempo> tempos;
    std::uint32_t tracksRead = 0;
    // Each chunk consumes at least its 8-byte header, so this ends with the bytes.
    while (c.left() >= 8 && tracksRead < trackCount)
    {
        std::uint32_t id = 0, length = 0;
        c.bigEndian(4, id);
        c.bigEndian(4, length);
        if (length > c.left())
        {
            result.error = "the file is cut short";
            return result;
        }
        auto chunk = c.take(length);
        if (id != 0x4D54726B /* MTrk */) continue;
        ++tracksRead;
        std::string error;
        if (!detail::readTrack(chunk, events, tempos, error))
        {
            result.error = "track " + std::to_string(tracksRead) + ": " + error;
            return result;
        }
    }
    if (tracksRead == 0)
    {
        result.error = "MIDI file has no tracks";
        return result;
    }

    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });

    // Walk the tempo map alongside the sorted events.
    result.events.reserve(events.size());
    std::size_t nextTempo = 0;
    std::uint64_t segmentTick = 0;
    double segmentSeconds = 0.0;
    double secondsPerTick = ticksPerQuarter ? 0.5 / ticksPerQuarter : smpteSecondsPerTick; // 120 BPM
    for (const auto& e : events)
    {
        while (ticksPerQuarter && nextTempo < tempos.size() && tempos[nextTempo].tick <= e.tick)
        {
            segmentSeconds += static_cast<double>(tempos[nextTempo].tick - segmentTick) * secondsPerTick;
            segmentTick = tempos[nextTempo].tick;
            secondsPerTick = tempos[nextTempo].microsPerQuarter / 1.0e6 / ticksPerQuarter;
            ++nextTempo;
        }
        const double seconds = segmentSeconds + static_cast<double>(e.tick - segmentTick) * secondsPerTick;
        result.events.push_back({seconds, e.status, e.data1, e.data2});
    }
    return result;
}

} // namespace q51::midifile
