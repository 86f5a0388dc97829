/*
 * Builds standard MIDI files byte by byte and checks what q51::midifile::read makes of them: the
 * channel events of every track with their times in seconds, or an error and no events for a file
 * it refuses. The helpers write the big-endian chunk headers, so each test spells out only its
 * track bodies. The last test mutates a valid file at random and checks that whatever read returns
 * still keeps the event rules.
 */
#include "tools/MidiFileEvents.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace mf = q51::midifile;
using Bytes = std::vector<std::uint8_t>;

namespace
{
// Appends v most significant byte first, the byte order every length in the file format uses.
void put32(Bytes& b, std::uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<std::uint8_t>(v >> s));
}

// The header chunk always declares six bytes of body: format, track count and division, each a
// big-endian 16-bit value.
Bytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division)
{
    Bytes b = {'M', 'T', 'h', 'd'};
    put32(b, 6);
    for (std::uint16_t v : {format, tracks, division})
    {
        b.push_back(static_cast<std::uint8_t>(v >> 8));
        b.push_back(static_cast<std::uint8_t>(v));
    }
    return b;
}

// The chunk length is taken from the body, so a body without an end-of-track meta still makes a
// well-formed chunk.
void track(Bytes& file, const Bytes& body)
{
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    put32(file, static_cast<std::uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
}

const Bytes endOfTrack = {0x00, 0xFF, 0x2F, 0x00};

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(MidiFileEvents, TempoMapTimesEventsAcrossTracks)
{
    // Format 1, 480 ticks per quarter: the tempo track halves the tempo at tick 960.
    Bytes file = header(1, 2, 480);
    track(file, Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,         // 500000 µs: 120 BPM
                      0x87, 0x40, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40} + // at 960: 1000000 µs: 60 BPM
                    endOfTrack);
    track(file, Bytes{0x00, 0x90, 60,   100,        // on at 0
                      0x83, 0x60, 64,   90,         // running status: on at 480 (0.5 s)
                      0x87, 0x40, 0x80, 60,   0,    // off at 1440: 1.0 s + 480 ticks at 60 BPM = 2.0 s
                      0x00, 0xB0, 123,  0,          // all notes off at the same time
                      0x00, 0xC0, 5,                // program change: one data byte
                      0x00, 0xF0, 0x02, 0x01, 0xF7, // sysex skipped
                      0x00, 0x80, 64,   0} +
                    endOfTrack);
    const auto r = mf::read(file);
    ASSERT_EQ(r.error, "");
    // Six is the count of channel messages alone: the tempo and end-of-track metas and the sysex
    // produce no event.
    ASSERT_EQ(r.events.size(), 6u);
    EXPECT_DOUBLE_EQ(r.events[0].seconds, 0.0);
    EXPECT_EQ(r.events[0].status, 0x90);
    EXPECT_EQ(r.events[1].data1, 64);
    EXPECT_DOUBLE_EQ(r.events[1].seconds, 0.5);
    // 960 ticks at 120 BPM and 480 ticks per quarter take 1.0 s; the remaining 480 ticks at 60 BPM
    // add another 1.0 s.
    EXPECT_DOUBLE_EQ(r.events[2].seconds, 2.0);
    EXPECT_EQ(r.events[2].status, 0x80);
    EXPECT_EQ(r.events[3].data1, 123);
    EXPECT_EQ(r.events[4].status, 0xC0);
    EXPECT_EQ(r.events[4].data1, 5);
    EXPECT_EQ(r.events[5].data1, 64);
}

TEST(MidiFileEvents, SmpteDivisionAndDefaultTempo)
{
    Bytes smpte = header(0, 1, static_cast<std::uint16_t>((0xE8 << 8) | 40)); // 24 fps, 40 ticks per frame
    track(smpte, Bytes{0x00, 0x90, 60, 100, 0x81, 0x70, 0x80, 60, 0} + endOfTrack);
    auto r = mf::read(smpte);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.events.size(), 2u);
    // 24 frames per second at 40 ticks per frame is 960 ticks per second, so a 240-tick delta
    // lands at 0.25 s.
    EXPECT_NEAR(r.events[1].seconds, 240.0 / 960.0, 1e-12);

    Bytes plain = header(0, 1, 96); // no tempo event: 120 BPM
    track(plain, Bytes{0x60, 0x90, 60, 100} + endOfTrack);
    r = mf::read(plain);
    ASSERT_EQ(r.events.size(), 1u);
    // With no tempo event 120 BPM applies, so a 96-tick delta at 96 ticks per quarter is one beat,
    // 0.5 s.
    EXPECT_DOUBLE_EQ(r.events[0].seconds, 0.5);
}

TEST(MidiFileEvents, UnknownChunksAreSkippedAndCutFilesRefused)
{
    Bytes file = header(1, 2, 96);
    // A chunk of an unknown type whose declared length of 2 covers exactly its two bytes; reading
    // must step over it by that length.
    file.insert(file.end(), {'X', 'T', 'R', 'A', 0, 0, 0, 2, 1, 2});
    track(file, Bytes{0x00, 0x90, 60, 100} + endOfTrack);
    track(file, Bytes{0x00, 0x90, 62, 100, 0x60, 0x80, 62, 0}); // no end-of-track: ends with its bytes
    auto r = mf::read(file);
    ASSERT_EQ(r.error, "");
    // Events from both tracks come back merged by time, the first track's note ahead of the
    // second's at the same tick.
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.events[0].data1, 60);
    EXPECT_EQ(r.events[1].data1, 62);
    EXPECT_DOUBLE_EQ(r.events[2].seconds, 0.5);

    file.pop_back(); // the last track's chunk now claims a byte the file lacks
    r = mf::read(file);
    EXPECT_EQ(r.error, "the file is cut short");
    // A refused file gives no partial result, not even the events of the intact first track.
    EXPECT_TRUE(r.events.empty());
}

TEST(MidiFileEvents, MalformedFilesGiveAnError)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };
    Bytes longDelta = header(0, 1, 96); // 2^57 ticks, past the one limit every reader keeps
    track(longDelta, Bytes{0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 100});
    Bytes noStatus = header(0, 1, 96);
    track(noStatus, Bytes{0x00, 60, 100});
    Bytes metaPastEnd = header(0, 1, 96);
    track(metaPastEnd, Bytes{0x00, 0xFF, 0x01, 0x7F, 'a'});
    Bytes sysexPastEnd = header(0, 1, 96);
    track(sysexPastEnd, Bytes{0x00, 0xF0, 0x8F, 0x7F});
    Bytes systemInTrack = header(0, 1, 96);
    track(systemInTrack, Bytes{0x00, 0xF8});
    Bytes zeroDivision = header(0, 1, 0);
    track(zeroDivision, endOfTrack);
    Bytes badSmpte = header(0, 1, static_cast<std::uint16_t>((0xE0 << 8) | 4));
    track(badSmpte, endOfTrack);
    Bytes hugeHeader = {'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 96};

    const Case cases[] = {
        {"empty", {}},
        {"not midi", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0}},
        {"short header", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}},
        {"header length past end", hugeHeader},
        {"format 3", header(3, 1, 96)},
        {"no tracks", header(0, 0, 96)},
        {"delta past the tick limit", longDelta},
        {"data without status", noStatus},
        {"meta past end", metaPastEnd},
        {"sysex past end", sysexPastEnd},
        {"system message", systemInTrack},
        {"zero division", zeroDivision},
        {"bad smpte", badSmpte},
    };
    for (const auto& c : cases)
    {
        const auto r = mf::read(c.bytes);
        EXPECT_NE(r.error, "") << c.name;
        EXPECT_TRUE(r.events.empty()) << c.name;
    }
}

TEST(MidiFileEvents, RandomBytesNeverCrash)
{
    // A fixed seed makes every run mutate the same bytes, so any failure repeats.
    std::mt19937 rng(51);
    Bytes base = header(1, 3, 480);
    track(base, Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0} +
                    endOfTrack);
    track(base, Bytes{0x00, 0xB0, 7, 100, 0x10, 0xE0, 0, 64} + endOfTrack);
    for (int round = 0; round < 2000; ++round)
    {
        Bytes b = base;
        // One to six random bytes are overwritten and then up to seven bytes are cut from the end,
        // so both garbled and truncated files are tried.
        const int flips = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < flips; ++i)
            b[rng() % b.size()] = static_cast<std::uint8_t>(rng());
        b.resize(b.size() - rng() % 8);
        const auto r = mf::read(b);
        // read may accept or refuse each mutated file; any event it does return must have a time
        // not before zero, a status byte of at least 0x80 and a data byte below 0x80.
        for (const auto& e : r.events)
        {
            EXPECT_GE(e.seconds, 0.0);
            EXPECT_GE(e.status, 0x80);
            EXPECT_LT(e.data1, 0x80);
        }
    }
}
