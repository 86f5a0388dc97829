#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/StandardMidiFile.h"

// Reads the channel messages of a Standard MIDI File (formats 0, 1 and 2; tempo map; SMPTE
// division) into one list timed in seconds, for the headless renderer, over the project's one
// reader of the format (core/StandardMidiFile.h) and its limits. Strict: where the bytes break the
// format it says how instead of reading on. Pure functions; any thread.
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

// One track's channel messages and tempo changes, up to its end-of-track event; false with
// `error` set where the bytes break the format.
inline bool readTrack(std::span<const std::uint8_t> bytes, std::vector<TickEvent>& events,
                      std::vector<Tempo>& tempos, std::string& error)
{
    smf::TrackEvents track(bytes);
    while (const auto e = track.next())
    {
        if (e->kind == smf::TrackEvent::Kind::sysex)
        {
            if (!e->cutShort) continue;
            error = "bad system exclusive event";
            return false;
        }
        if (e->kind == smf::TrackEvent::Kind::meta)
        {
            if (e->cutShort)
            {
                error = "bad meta event";
                return false;
            }
            if (e->metaType == 0x2F) return true; // end of track
            if (e->metaType == 0x51 && e->data.size() == 3)
            {
                const std::uint32_t us =
                    (std::uint32_t{e->data[0]} << 16) | (std::uint32_t{e->data[1]} << 8) | e->data[2];
                if (us > 0) tempos.push_back({e->tick, us});
            }
            continue;
        }
        if (e->status == smf::noStatus)
        {
            error = "data byte without a status";
            return false;
        }
        if (e->status >= 0xF0)
        {
            error = "unexpected system message in a track";
            return false;
        }
        if (e->data1 >= 0x80 || e->data2 >= 0x80)
        {
            error = "bad channel message";
            return false;
        }
        events.push_back({e->tick, static_cast<std::uint8_t>(e->status), e->data1, e->data2});
    }
    switch (track.end())
    {
    case smf::TrackEnd::badDelta:
        error = "bad delta time";
        return false;
    case smf::TrackEnd::cutAfterDelta:
        error = "track ends inside an event";
        return false;
    case smf::TrackEnd::badMeta:
        error = "bad meta event";
        return false;
    case smf::TrackEnd::badSysex:
        error = "bad system exclusive event";
        return false;
    case smf::TrackEnd::cutMessage:
        error = "bad channel message";
        return false;
    default:
        return true; // a track without an end-of-track event ends with its bytes
    }
}
} // namespace detail

inline Result read(std::span<const std::uint8_t> bytes)
{
    Result result;
    if (bytes.size() > smf::maxFileBytes)
    {
        result.error = "MIDI file is too large";
        return result;
    }
    const auto header = smf::readHeader(bytes);
    if (!header || header->length < 6 || header->length > bytes.size() - 8)
    {
        result.error = "not a Standard MIDI File";
        return result;
    }
    if (header->format > 2)
    {
        result.error = "unknown MIDI file format " + std::to_string(header->format);
        return result;
    }

    // Seconds per tick for SMPTE time, else ticks per quarter note for the tempo map.
    const std::uint32_t division = header->division;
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
    smf::Chunks chunks(bytes, 8 + std::size_t{header->length});
    while (tracksRead < header->tracks)
    {
        const auto chunk = chunks.next();
        if (!chunk) break;
        if (chunk->cutShort)
        {
            result.error = "the file is cut short";
            return result;
        }
        if (chunk->tag != "MTrk") continue;
        ++tracksRead;
        std::string error;
        if (!detail::readTrack(chunk->data, events, tempos, error))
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
