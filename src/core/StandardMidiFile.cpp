/*
 * Implements the byte readers declared in the header: big-endian field reads, the header check, a
 * chunk walker and a track event iterator with running status. Chunks and TrackEvents each keep a
 * span and a read position that only moves forward. A length read from the file is clamped to the
 * bytes left and flagged cutShort. TrackEvents::next ends the track at the first malformed event
 * by recording a TrackEnd through stop(); every later call returns none.
 */
#include "core/StandardMidiFile.h"

#include <algorithm>
#include <limits>

namespace q51::smf
{
namespace
{
// Precondition: four bytes exist at `at`; the helpers do no bounds checking, so each caller must.
std::uint32_t bigEndian32(std::span<const std::uint8_t> d, std::size_t at)
{
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
           std::uint32_t{d[at + 3]};
}

std::uint16_t bigEndian16(std::span<const std::uint8_t> d, std::size_t at)
{
    return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}

std::string_view tagAt(std::span<const std::uint8_t> d, std::size_t at)
{
    return {reinterpret_cast<const char*>(d.data() + at), 4};
}
} // namespace

std::optional<Header> readHeader(std::span<const std::uint8_t> file)
{
    // Fourteen bytes cover the tag, the 4-byte length and the three 16-bit fields. The length
    // field is returned as given, not checked.
    if (file.size() < 14 || tagAt(file, 0) != "MThd") return std::nullopt;
    return Header{bigEndian32(file, 4), bigEndian16(file, 8), bigEndian16(file, 10), bigEndian16(file, 12)};
}

std::optional<Chunk> Chunks::next()
{
    // The first test keeps the subtraction from wrapping when the offset already lies past the
    // end.
    if (at_ > file_.size() || file_.size() - at_ < 8) return std::nullopt;
    // Kept in 64 bits so the comparison with the bytes left is exact whatever the width of size_t.
    const std::uint64_t length = bigEndian32(file_, at_ + 4);
    const std::size_t begin = at_ + 8;
    const std::size_t left = file_.size() - begin;
    Chunk chunk{tagAt(file_, at_),
                file_.subspan(begin, static_cast<std::size_t>(std::min<std::uint64_t>(length, left))),
                length > left};
    // A cut chunk moves to the end, so the next call returns none. For example, a 20-byte file
    // read from 0 whose chunk claims length 100 gives data of bytes 8 to 19, sets cutShort and
    // ends the walk.
    at_ = chunk.cutShort ? file_.size() : begin + chunk.data.size();
    return chunk;
}

bool TrackEvents::quantity(std::uint64_t& value)
{
    value = 0;
    while (at_ < bytes_.size())
    {
        const std::uint8_t b = bytes_[at_++];
        // Checked before the shift: once the value exceeds 2^57 − 1, another 7 bits would push set
        // bits out of 64.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 7)) return false;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    // Running out of bytes while the continuation bit is still set counts as a bad quantity.
    return false;
}

std::optional<TrackEvent> TrackEvents::stop(TrackEnd why)
{
    end_ = why;
    return std::nullopt;
}

void TrackEvents::body(std::uint64_t length, TrackEvent& event)
{
    const std::size_t left = bytes_.size() - at_;
    // The event keeps whatever part of its body fits, and at_ moves only over those bytes, so it
    // never passes the end.
    event.cutShort = length > left;
    event.data = bytes_.subspan(at_, static_cast<std::size_t>(std::min<std::uint64_t>(length, left)));
    at_ += event.data.size();
}

std::optional<TrackEvent> TrackEvents::next()
{
    if (end_ != TrackEnd::reading) return std::nullopt;
    if (at_ >= bytes_.size()) return stop(TrackEnd::bytes);
    std::uint64_t delta = 0;
    // Compared as a subtraction so tick_ + delta is never formed beyond maxTick, and tick_ never
    // exceeds it.
    if (!quantity(delta) || delta > maxTick - tick_) return stop(TrackEnd::badDelta);
    tick_ += delta;
    if (at_ >= bytes_.size()) return stop(TrackEnd::cutAfterDelta);

    TrackEvent event;
    event.tick = tick_;
    event.status = running_;
    // A byte without the high bit stays in place, to be read as the first data byte under the
    // running status.
    if (bytes_[at_] & 0x80) event.status = bytes_[at_++];

    if (event.status == 0xF0 || event.status == 0xF7)
    {
        // System exclusive clears running status, so data bytes right after it carry noStatus and
        // are read as two data bytes.
        running_ = noStatus;
        std::uint64_t length = 0;
        if (!quantity(length)) return stop(TrackEnd::badSysex);
        event.kind = TrackEvent::Kind::sysex;
        body(length, event);
        return event;
    }
    if (event.status == 0xFF)
    {
        running_ = noStatus;
        // The type byte must exist before the length quantity is read.
        if (at_ >= bytes_.size()) return stop(TrackEnd::badMeta);
        event.metaType = bytes_[at_++];
        std::uint64_t length = 0;
        if (!quantity(length)) return stop(TrackEnd::badMeta);
        event.kind = TrackEvent::Kind::meta;
        body(length, event);
        return event;
    }

    // Every other status, system statuses included, becomes the running status for later data
    // bytes.
    running_ = event.status;
    const auto size = static_cast<std::size_t>(messageDataBytes(event.status));
    // Unlike a meta or sysex body, a message whose data bytes do not fit is not cut short; it ends
    // the track.
    if (bytes_.size() - at_ < size) return stop(TrackEnd::cutMessage);
    event.data1 = bytes_[at_];
    if (size == 2) event.data2 = bytes_[at_ + 1];
    at_ += size;
    return event;
}

} // namespace q51::smf
