// The byte level every MIDI reader shares: header, chunks and a track's events under one set of
// limits, and why a track ends.
#include "core/StandardMidiFile.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/MidiBytes.h"

namespace q51
{
namespace
{
using namespace test::midi;

// Every event of a track, and why it ended.
struct Walk
{
    // The events as the reader returned them, in order.
    std::vector<smf::TrackEvent> events;
    // Why the reader stopped.
    smf::TrackEnd end;
    // The running tick once the reader stopped, including any delta read just before the end.
    std::uint64_t tick;
};

Walk walk(const Bytes& track)
{
    // TrackEvents reads straight from `track`. Events keep pointing into those bytes, so `track`
    // must outlive the Walk's use of them.
    smf::TrackEvents reader(track);
    Walk w;
    while (const auto e = reader.next())
        w.events.push_back(*e);
    w.end = reader.end();
    w.tick = reader.tick();
    // Once next() has returned nothing, calling it again must not restart or resume reading.
    EXPECT_FALSE(reader.next()) << "an ended track stays ended";
    return w;
}

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        append(all, p);
    return all;
}

TEST(StandardMidiFile, EachWayATrackEndsAndWhatWasReadBeforeIt)
{
    using End = smf::TrackEnd;
    // Worked ticks from the rows below. The end-of-track row totals 0+4+2=6 and ends on the bytes,
    // so the reader goes past the end-of-track meta. Twenty 0x80 bytes followed by 0x05 still make
    // 5. Ten 0xFF bytes carry 70 bits, so they are badDelta at tick 0. maxTick added after a delta
    // of 1 goes past the limit, and the tick stays 1. A lone 0x07 counts its 7 ticks before ending
    // with cutAfterDelta.
    const struct
    {
        const char* what;
        Bytes track;
        std::size_t events;
        End end;
        std::uint64_t tick;
    } cases[] = {
        {"empty", {}, 0, End::bytes, 0},
        {"a note and the end of track, then more", join({on(0, 60), endOfTrack(4), on(2, 61)}), 3, End::bytes,
         6},
        {"a delta cut off", join({on(3, 60), {0x81}}), 1, End::badDelta, 3},
        {"a delta of many bytes whose value fits", join({Bytes(20, 0x80), {0x05, 0x90, 60, 1}}), 1,
         End::bytes, 5},
        {"a delta past 64 bits", join({Bytes(10, 0xFF), {0x00, 0x90, 60, 1}}), 0, End::badDelta, 0},
        {"ticks up to the limit", event(smf::maxTick, {0x90, 60, 1}), 1, End::bytes, smf::maxTick},
        {"ticks past the limit", join({on(1, 60), event(smf::maxTick, {0x90, 61, 1})}), 1, End::badDelta, 1},
        {"nothing after a delta", {0x07}, 0, End::cutAfterDelta, 7},
        {"a meta type cut off", {0x00, 0xFF}, 0, End::badMeta, 0},
        {"a meta length cut off", {0x00, 0xFF, 0x01, 0x81}, 0, End::badMeta, 0},
        {"a sysex length cut off", {0x00, 0xF0, 0x81}, 0, End::badSysex, 0},
        {"a message cut off", {0x00, 0x90, 60}, 0, End::cutMessage, 0},
        {"a program change of one byte", {0x00, 0xC0, 5}, 1, End::bytes, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto w = walk(c.track);
        EXPECT_EQ(w.events.size(), c.events);
        EXPECT_EQ(w.end, c.end);
        EXPECT_EQ(w.tick, c.tick);
    }
}

TEST(StandardMidiFile, RunningStatusHoldsUntilAMetaOrSysexEvent)
{
    // The second event has no status byte, so it borrows 0x90. The meta and sysex events in
    // between clear the running status, so the later status-less events report noStatus.
    const Bytes track = join({on(0, 60), event(1, {61, 90}), meta(0, 0x01, text("hi")), event(0, {62, 90}),
                              event(0, {0xF0, 0x01, 0xF7}), event(0, {63, 90})});
    const auto w = walk(track); // its events' data point into the track
    ASSERT_EQ(w.events.size(), 6u);
    EXPECT_EQ(w.events[1].status, 0x90);
    EXPECT_EQ(w.events[1].data1, 61);
    EXPECT_EQ(w.events[2].kind, smf::TrackEvent::Kind::meta);
    EXPECT_EQ(w.events[2].metaType, 0x01);
    EXPECT_EQ(Bytes(w.events[2].data.begin(), w.events[2].data.end()), text("hi"));
    EXPECT_EQ(w.events[3].status, smf::noStatus) << "the meta event cleared it";
    EXPECT_EQ(w.events[4].kind, smf::TrackEvent::Kind::sysex);
    EXPECT_EQ(w.events[5].status, smf::noStatus) << "the sysex event cleared it";
}

TEST(StandardMidiFile, AnEventsDataIsCutAtTheTrackEndAndSaysSo)
{
    // The meta length 0x7F promises 127 bytes, but only 2 follow. The event is still returned,
    // marked cutShort and holding those 2 bytes, and the track ends on its bytes rather than on an
    // error.
    const Bytes track{0x00, 0xFF, 0x01, 0x7F, 'a', 'b'};
    const auto w = walk(track);
    ASSERT_EQ(w.events.size(), 1u);
    EXPECT_TRUE(w.events[0].cutShort);
    EXPECT_EQ(w.events[0].data.size(), 2u);
    EXPECT_EQ(w.end, smf::TrackEnd::bytes);
}

TEST(StandardMidiFile, HeaderAndChunks)
{
    // Thirteen zero bytes carry no MThd tag, so there is no header.
    EXPECT_FALSE(smf::readHeader(Bytes(13, 0)));
    EXPECT_FALSE(smf::readHeader(join({text("MThX"), be32(6), {0, 1, 0, 1, 0, 96}})));
    // A declared length of 8 is read as given. The division bytes 0x01 0xE0 make 1·256 + 224 =
    // 480.
    const auto header = smf::readHeader(join({text("MThd"), be32(8), {0, 1, 0, 3, 0x01, 0xE0}}));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->length, 8u);
    EXPECT_EQ(header->format, 1);
    EXPECT_EQ(header->tracks, 3);
    EXPECT_EQ(header->division, 480);

    // Two whole chunks, then one whose length runs past the end: it holds what is there and is the
    // last; a tag without its length is no chunk.
    const Bytes bytes = join({chunk("MTrk", {1, 2}), chunk("XYZW", {}), text("MTrk"), be32(10), {7, 8}});
    // The second argument is the offset to start reading chunks from. Here that is 0, because the
    // bytes hold no header.
    smf::Chunks chunks(bytes, 0);
    std::vector<smf::Chunk> read;
    while (const auto c = chunks.next())
        read.push_back(*c);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].tag, "MTrk");
    EXPECT_EQ(read[0].data.size(), 2u);
    EXPECT_EQ(read[1].tag, "XYZW");
    EXPECT_FALSE(read[1].cutShort);
    EXPECT_TRUE(read[2].cutShort);
    EXPECT_EQ(read[2].data.size(), 2u);
    EXPECT_FALSE(smf::Chunks(text("MTrk\x00"), 0).next());
}

} // namespace
} // namespace q51
