/*
 * Tests OstrelPatternFile::read, which turns Standard MIDI File bytes into a Pattern of 16th-note
 * steps with a name, role, tempo, bar count, key, notes and feel. The header decides whether a
 * file is read at all. The MTrk chunks are then walked: note pairs are quantised to steps and
 * merged, and meta and text events fill the other fields, with a given name and role as fallbacks
 * or overrides. expectPromisesKept states what any returned pattern must hold, and the hostile and
 * mutated cases check it on damaged input.
 */
#include "app/OstrelPatternFile.h"

#include "support/MidiBytes.h"

#include <gtest/gtest.h>

#include <random>

namespace q51
{
namespace
{
using namespace OstrelPatternFile;
using namespace test::midi;

std::optional<Pattern> readBytes(const Bytes& bytes, std::string_view name = {},
                                 std::optional<Role> role = std::nullopt)
{
    // An empty name and no role mean no fallback name and no forced role.
    return read(std::span<const std::uint8_t>(bytes.data(), bytes.size()), name, role);
}

// What every returned pattern promises its caller, whatever the input.
void expectPromisesKept(const Pattern& p)
{
    // Notes must be ordered by step, with no two sharing a step and key. Each note must lie inside
    // the bar count (step < bars * 16), with velocity from 1 to 127 and a length of at least one
    // step.
    EXPECT_FALSE(p.name.empty());
    EXPECT_GT(p.bpm, 0.0);
    EXPECT_GE(p.bars, 1);
    for (std::size_t i = 0; i < p.notes.size(); ++i)
    {
        const auto& n = p.notes[i];
        EXPECT_GE(n.velocity, 1);
        EXPECT_LE(n.velocity, 127);
        EXPECT_GE(n.length, 1);
        EXPECT_GE(n.step, 0);
        EXPECT_LT(n.step, p.bars * 16);
        if (i > 0)
        {
            const auto& prev = p.notes[i - 1];
            EXPECT_LE(prev.step, n.step);
            EXPECT_FALSE(prev.step == n.step && prev.key == n.key);
        }
    }
}

TEST(OstrelPatternFile, RejectsWhatIsNoUsableFile)
{
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"13 bytes",
         []
         {
             auto b = header(96);
             b.resize(13);
             return b;
         }()},
        {"empty", {}},
        {"no MThd",
         []
         {
             auto b = header(96);
             b[0] = 'X';
             return b;
         }()},
        {"division 0", header(0)},
        {"SMPTE division", header(0xE7, 0x28)},
        {"SMPTE division, full file",
         []
         {
             auto b = file(96, {track({on(0, 60), off(24, 60)})});
             // Byte 12 is the division's high byte, after the 4-byte tag, the 4-byte length, the
             // format and the track count. Setting its top bit marks SMPTE timing in the MIDI file
             // standard.
             b[12] = 0x80;
             return b;
         }()},
    };
    // Fewer than 14 bytes, a wrong MThd tag, division 0 and a division with its top bit set are
    // each rejected outright.
    for (const auto& c : cases)
        EXPECT_FALSE(readBytes(c.bytes)) << c.what;
}

TEST(OstrelPatternFile, BareHeaderGivesEmptyDefaultPattern)
{
    for (std::size_t extra = 0; extra <= 7; ++extra) // 14…21 bytes: chunks are not read
    {
        auto bytes = header(96);
        // Up to seven extra bytes can't hold an 8-byte chunk header, so the default pattern comes
        // back whatever they contain.
        bytes.resize(14 + extra, 0x90);
        const auto p = readBytes(bytes);
        ASSERT_TRUE(p) << extra;
        EXPECT_EQ(*p, (Pattern{"PATTERN", Role::other, 120.0, 1, std::nullopt, {}, std::nullopt})) << extra;
    }
}

// Each case pairs a track with the notes and bar count expected from it.
struct NotesCase
{
    const char* what;
    Bytes track;
    std::vector<Note> notes;
    std::int64_t bars;
};

TEST(OstrelPatternFile, QuantisesNotesToSteps)
{
    // Division 96: 24 ticks a step.
    const NotesCase cases[] = {
        {"two steps long", track({on(0, 60), off(48, 60)}), {{0, 60, 100, 2}}, 1},
        {"tick 11 rounds down", track({on(11, 60), off(24, 60)}), {{0, 60, 100, 1}}, 1},
        {"tick 12 rounds up", track({on(12, 60), off(24, 60)}), {{1, 60, 100, 1}}, 1},
        {"short note lasts a step", track({on(0, 60), off(5, 60)}), {{0, 60, 100, 1}}, 1},
        {"velocity 0 note on ends a note", track({on(0, 60, 90), on(72, 60, 0)}), {{0, 60, 90, 3}}, 1},
        {"running status",
         track({on(0, 60), event(0, {62, 80}), event(24, {60, 0}), event(0, {62, 0})}),
         {{0, 60, 100, 1}, {0, 62, 80, 1}},
         1},
        {"retrigger ends the earlier note",
         track({on(0, 60, 50), on(48, 60, 70), off(24, 60)}),
         {{0, 60, 50, 2}, {2, 60, 70, 1}},
         1},
        {"retrigger on the same step keeps the earlier",
         track({on(0, 60, 50), on(5, 60, 70), off(24, 60)}),
         {{0, 60, 50, 1}},
         1},
        {"never switched off ends a tick later", track({on(0, 60), endOfTrack()}), {{0, 60, 100, 1}}, 1},
        {"never switched off ends at the track's last tick",
         track({on(0, 60), endOfTrack(96)}),
         {{0, 60, 100, 4}},
         1},
        {"sorted by start, then note",
         track({on(24, 64), on(0, 67), off(0, 67), off(0, 64), on(0, 62)}),
         {{1, 62, 100, 1}, {1, 64, 100, 1}, {1, 67, 100, 1}},
         1},
        {"note off without note on", track({off(0, 60), on(24, 61), off(24, 61)}), {{1, 61, 100, 1}}, 1},
        {"channels keep notes apart",
         track({on(0, 60, 40, 0), on(24, 60, 50, 1), off(24, 60, 0), off(0, 60, 1)}),
         {{0, 60, 40, 2}, {1, 60, 50, 1}},
         1},
        {"velocity above 127 clamps", track({event(0, {0x90, 60, 0xC8}), off(24, 60)}), {{0, 60, 127, 1}}, 1},
        {"step 16 starts bar 2", track({on(384, 60), off(24, 60)}), {{16, 60, 100, 1}}, 2},
        {"end of track on the bar line",
         track({on(0, 60), off(24, 60), endOfTrack(360)}),
         {{0, 60, 100, 1}},
         1},
        {"end of track past the bar line",
         track({on(0, 60), off(24, 60), endOfTrack(384)}),
         {{0, 60, 100, 1}},
         2},
        {"program change has one data byte",
         track({event(0, {0xC0, 5}), on(0, 60), off(24, 60)}),
         {{0, 60, 100, 1}},
         1},
        {"sysex skipped",
         track({event(0, {0xF0, 3, 1, 2, 3}), on(24, 60), off(24, 60)}),
         {{1, 60, 100, 1}},
         1},
    };
    // Starts round to the nearest step, with a half rounding up (11/24 goes down, 12/24 goes up),
    // and a length is at least 1. A velocity-0 note-on ends a note like a note-off, and channel is
    // part of a note's identity. A repeat note-on ends the earlier note, unless both fall on one
    // step, where the earlier is kept. A note never switched off ends one tick later, or at the
    // track's end tick.
    for (const auto& c : cases)
    {
        // End of track at tick 24 + 360 = 384 is step 16, the bar line, and keeps one bar. At 24 +
        // 384 = 408 it is step 17 and needs two; a note at step 16 likewise starts bar 2.
        const auto p = readBytes(file(96, {c.track}));
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(p->notes, c.notes) << c.what;
        EXPECT_EQ(p->bars, c.bars) << c.what;
        expectPromisesKept(*p);
    }
}

TEST(OstrelPatternFile, NotesOfSeveralTracksMerge)
{
    // Each track's ticks start from 0, and the non-MTrk chunk is skipped. The second track's note
    // at tick 48 lands on step 2, beside the first track's step 1.
    const auto p = readBytes(file(96, {track({on(24, 60), off(24, 60)}), chunk("XFIH", text("skip me")),
                                       track({on(0, 48), off(48, 48), on(0, 60), off(24, 60)})}));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->notes, (std::vector<Note>{{0, 48, 100, 2}, {1, 60, 100, 1}, {2, 60, 100, 1}}));
}

TEST(OstrelPatternFile, Tempo)
{
    const struct
    {
        std::uint32_t microseconds;
        double bpm;
    } cases[] = {{500000, 120.0}, {600000, 100.0}, {428571, 140.0}, {0, 6e7}, {0xFFFFFF, 3.58}};
    // bpm is 6e7 divided by the microseconds per quarter, and the expected values imply rounding
    // to two decimals: 428571 gives 140.0002 and 0xFFFFFF about 3.576, expected as 140.0 and 3.58.
    // Zero is expected as 6e7, as if it were one microsecond.
    for (const auto& c : cases)
    {
        const auto p = readBytes(file(96, {track({tempo(c.microseconds)})}));
        ASSERT_TRUE(p);
        EXPECT_DOUBLE_EQ(p->bpm, c.bpm) << c.microseconds;
    }
    // Only the first tempo of the right size counts.
    const auto p = readBytes(file(96, {track({meta(0, 0x51, {1, 2}), tempo(600000), tempo(500000)})}));
    // The two-byte tempo meta is skipped, so 600000 (100 bpm) is the first valid tempo, and the
    // later 500000 is ignored.
    EXPECT_DOUBLE_EQ(p->bpm, 100.0);
}

TEST(OstrelPatternFile, HeaderTextGivesRoleAndFeel)
{
    const struct
    {
        std::vector<std::string> texts;
        std::optional<Role> role;
        std::optional<std::string> feel;
    } cases[] = {
        {{"OSTREL PATTERN \xC2\xB7 LAID BACK \xC2\xB7 BASS"}, Role::bass, "LAID BACK"},
        {{"OSTREL PATTERN \xC2\xB7 BASS"}, Role::bass, std::nullopt},
        {{"OSTREL PATTERN \xC2\xB7 bass"}, std::nullopt, std::nullopt},
        {{"OSTREL PATTERN \xC2\xB7 BASS", "OSTREL PATTERN \xC2\xB7 X \xC2\xB7 Y"}, std::nullopt, "X"},
        {{"OSTREL PATTERN \xC2\xB7 X \xC2\xB7 LEAD", "OSTREL PATTERN \xC2\xB7  \xC2\xB7 HARMONY"},
         Role::harmony,
         "X"},
        {{"ostrel pattern \xC2\xB7 BASS"}, std::nullopt, std::nullopt},
        {{"OSTREL PATTERN \xC2\xB7 \xFF \xC2\xB7 BASS"}, std::nullopt, std::nullopt}, // not UTF-8
    };
    // The text reads as the prefix, a separator, an optional feel, a separator and a role, with
    // the prefix and role only in capitals. In these cases a later text replaces the role, and an
    // unknown role gives other. An empty feel leaves an earlier feel in place, and text that is
    // not UTF-8 is ignored.
    for (const auto& c : cases)
    {
        Bytes events;
        for (const auto& t : c.texts)
            append(events, textEvent(t));
        const auto p = readBytes(file(96, {chunk("MTrk", events)}));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->role, c.role.value_or(Role::other)) << c.texts.back();
        EXPECT_EQ(p->feel, c.feel) << c.texts.back();
    }
}

TEST(OstrelPatternFile, RoleFromDrumChannelAndArgument)
{
    const auto drums = file(96, {track({keySignature(0, 0), on(0, 36, 100, 9), off(24, 36, 9)})});
    auto p = readBytes(drums);
    // Notes on channel index 9 make the role drums when nothing else sets it, and no key is read
    // for drums.
    EXPECT_EQ(p->role, Role::drums);
    EXPECT_FALSE(p->key);

    p = readBytes(drums, {}, Role::lead);
    EXPECT_EQ(p->role, Role::lead);
    // Forcing lead makes the same signature (no accidentals, major) read as root 0, major.
    EXPECT_EQ(p->key, (Key{0, false}));

    // The argument beats the text, the text beats the drum channel.
    const auto texted = file(96, {track({textEvent("OSTREL PATTERN \xC2\xB7 BASS"), on(0, 36, 100, 9)})});
    EXPECT_EQ(readBytes(texted)->role, Role::bass);
    EXPECT_EQ(readBytes(texted, {}, Role::other)->role, Role::other);
}

TEST(OstrelPatternFile, KeyFromSignatureOrFallbackName)
{
    const auto bass = [](std::initializer_list<Bytes> events)
    {
        Bytes data = textEvent("OSTREL PATTERN \xC2\xB7 BASS");
        for (const auto& e : events)
            append(data, e);
        return file(96, {chunk("MTrk", data)});
    };
    // In these cases the root is a pitch class counted from C. Three flats minor gives 0 minor,
    // three flats with mode byte 2 reads as 3 major, and 8 accidentals gives no key.
    EXPECT_EQ(readBytes(bass({keySignature(-3, 1)}))->key, (Key{0, true}));
    EXPECT_EQ(readBytes(bass({keySignature(-3, 2)}))->key, (Key{3, false}));
    EXPECT_EQ(readBytes(bass({keySignature(8, 0)}))->key, std::nullopt);
    // A signature that gives no key leaves room for a later one; the first key found stays.
    EXPECT_EQ(readBytes(bass({keySignature(8, 0), keySignature(1, 0), keySignature(2, 0)}))->key,
              (Key{7, false}));
    // A key-signature meta of the wrong length is skipped.
    EXPECT_EQ(readBytes(bass({meta(0, 0x59, {1, 0, 0})}))->key, std::nullopt);

    const std::string name = "Deep \xC2\xB7 90 \xC2\xB7 A MINOR";
    // Without a signature, the key comes from the given name's key part. A signature wins over it,
    // and role other reads no key at all.
    EXPECT_EQ(readBytes(bass({}), name)->key, (Key{9, true}));
    EXPECT_EQ(readBytes(bass({keySignature(1, 0)}), name)->key, (Key{7, false}));
    EXPECT_EQ(readBytes(file(96, {track({})}), name)->key, std::nullopt); // role other
}

TEST(OstrelPatternFile, NameAndTempoFallBackToTheGivenName)
{
    const std::string name = "  Deep \xC2\xB7 90 BPM \xC2\xB7 12 BARS ";
    auto p = readBytes(file(96, {track({on(0, 60), off(24, 60)})}), name);
    // The name is the trimmed text before the first separator. '90 BPM' gives the tempo only when
    // the file has no tempo event.
    EXPECT_EQ(p->name, "Deep");
    EXPECT_DOUBLE_EQ(p->bpm, 90.0);
    EXPECT_EQ(p->bars, 1); // the name's bar count is not used

    p = readBytes(file(96, {track({tempo(500000)})}), name);
    EXPECT_DOUBLE_EQ(p->bpm, 120.0);

    // The first valid track name wins, even when it is empty.
    EXPECT_EQ(readBytes(file(96, {track({trackName("Groove"), trackName("Other")})}), name)->name, "Groove");
    // An empty first track name still beats 'Other', and the name then falls back to the given
    // name's first part.
    EXPECT_EQ(readBytes(file(96, {track({trackName(""), trackName("Other")})}), name)->name, "Deep");
    // A track name that is not UTF-8 is not valid, so the next one is taken.
    EXPECT_EQ(readBytes(file(96, {track({meta(0, 3, {0xC3}), trackName("Other")})}))->name, "Other");
    // A given name without separators comes back as it is, spaces included. With no name anywhere,
    // the name is PATTERN.
    EXPECT_EQ(readBytes(file(96, {track({trackName("")})}), " x ")->name, " x ");
    EXPECT_EQ(readBytes(file(96, {track({trackName("")})}))->name, "PATTERN");
}

// Hostile input: each case must return (a pattern or none) without reading out of bounds; the
// sanitizer builds catch what the expectations can't.
TEST(OstrelPatternFile, SurvivesHostileFiles)
{
    const auto withTail = [](Bytes bytes, const Bytes& tail)
    {
        append(bytes, tail);
        return bytes;
    };
    const auto manyBytes = [](std::size_t n, std::uint8_t b) { return Bytes(n, b); };
    const struct
    {
        const char* what;
        Bytes bytes;
        std::size_t notes;
    } cases[] = {
        {"track length past the end",
         withTail(header(96), withTail(text("MTrk"), withTail(be32(1000), on(0, 60)))), 1},
        {"huge track length",
         withTail(header(96), withTail(text("MTrk"), withTail(be32(0xFFFFFFFF), on(0, 60)))), 1},
        {"chunk header cut short", withTail(header(96), withTail(chunk("MTrk", {}), text("MTr"))), 0},
        {"chunk length with no data", withTail(header(96), withTail(text("MTrk"), be32(5))), 0},
        {"truncated note", withTail(header(96), chunk("MTrk", {0x00, 0x90, 60})), 0},
        {"truncated quantity", withTail(header(96), chunk("MTrk", {0x00, 0x90, 60, 100, 0x81})), 1},
        {"endless quantity", withTail(header(96), chunk("MTrk", manyBytes(5000, 0xFF))), 0},
        {"quantity over 64 bits",
         withTail(header(96), chunk("MTrk", withTail(manyBytes(12, 0xFF), {0x00, 0x90, 60, 1}))), 0},
        {"leading zero groups",
         withTail(header(96), chunk("MTrk", withTail(manyBytes(40, 0x80), {0x00, 0x90, 60, 1}))), 1},
        {"ticks past the cap", file(96, {track({on(0, 60), event(0x7FFFFFFFFFFFFFFF, {0x90, 61, 1})})}), 1},
        {"ticks near the cap",
         file(96, {track({event(std::uint64_t{1} << 55, {0x90, 61, 1}),
                          event(std::uint64_t{1} << 55, {0x80, 61, 1})})}),
         1},
        {"data with no running status", withTail(header(96), chunk("MTrk", {0x00, 60, 100, 0x00, 0x3C})), 0},
        {"zero-length tracks", file(96, {chunk("MTrk", {}), chunk("MTrk", {}), track({on(0, 60)})}), 1},
        {"meta past the end", withTail(header(96), chunk("MTrk", {0x00, 0xFF, 0x51, 0x03, 0x07})), 0},
        {"meta length past 64 bits",
         withTail(header(96), chunk("MTrk", withTail({0x00, 0xFF, 0x01}, manyBytes(12, 0xFF)))), 0},
        {"meta type cut off", withTail(header(96), chunk("MTrk", {0x00, 0xFF})), 0},
        {"meta with huge length",
         withTail(header(96),
                  chunk("MTrk", withTail({0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, text("OSTREL")))),
         0},
        {"sysex past the end", withTail(header(96), chunk("MTrk", {0x00, 0xF0, 0x7F, 1, 2})), 0},
        {"status then status bytes as data",
         withTail(header(96), chunk("MTrk", {0x00, 0x90, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x00})), 1},
        {"system status takes two data bytes", withTail(header(96), chunk("MTrk", {0x00, 0xF8, 0x90, 60})),
         0},
        {"division 1", file(1, {track({on(0, 60), off(1, 60)})}), 1},
        {"division 0x7FFF", file(0x7FFF, {track({on(0, 60), off(1, 60)})}), 1},
        {"every byte 0xFF", withTail(header(96), manyBytes(600, 0xFF)), 0},
        {"every byte 0x00", withTail(header(96), manyBytes(600, 0x00)), 0},
    };
    // A complete note read before the damage survives, as in track length past the end and
    // truncated quantity, while an event cut off inside is dropped. Forty zero-valued continuation
    // bytes are accepted, so the note after them is read. The note after a delta of more than 64
    // bits or past the tick cap is not kept.
    for (const auto& c : cases)
    {
        const auto p = readBytes(c.bytes);
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(p->notes.size(), c.notes) << c.what;
        expectPromisesKept(*p);
    }
}

TEST(OstrelPatternFile, NotesAtHugeTicksStayExact)
{
    // 2^55 ticks at division 4 (a tick a step) is 2^55 steps: exact, no overflow.
    const auto big = std::int64_t{1} << 55;
    const auto p =
        readBytes(file(4, {track({event(static_cast<std::uint64_t>(big), {0x90, 60, 1}), off(3, 60)})}));
    ASSERT_TRUE(p);
    ASSERT_EQ(p->notes.size(), 1u);
    EXPECT_EQ(p->notes[0], (Note{big, 60, 1, 3}));
    // The note covers steps 2^55 to 2^55 + 2, so bars = ceil((2^55 + 3) / 16).
    EXPECT_EQ(p->bars, (big + 3 + 15) / 16);
}

// Damaged copies of a rich file: the reader keeps its promises whatever is cut, flipped or spliced.
TEST(OstrelPatternFile, MutatedFilesKeepThePromises)
{
    const Bytes base = file(
        96, {track({trackName("Base"), tempo(500000), keySignature(-2, 1),
                    textEvent("OSTREL PATTERN \xC2\xB7 TIGHT \xC2\xB7 LEAD"), on(0, 60), event(0, {62, 90}),
                    off(24, 60), on(24, 64, 80, 9), off(48, 62), off(0, 64, 9), endOfTrack(24)}),
             track({on(0, 36), off(12, 36), on(12, 38), event(12, {0xC1, 4}), endOfTrack()})});
    // The fixed seed 51 makes the 3000 rounds repeat exactly, so a failing round can be
    // reproduced.
    std::mt19937 random(51);
    for (int round = 0; round < 3000; ++round)
    {
        Bytes bytes = base;
        // Each round makes one to six edits: overwrite a byte, cut the file, insert a byte or
        // delete one.
        const int edits = 1 + static_cast<int>(random() % 6);
        for (int e = 0; e < edits && !bytes.empty(); ++e)
        {
            const std::size_t at = random() % bytes.size();
            switch (random() % 4)
            {
            case 0:
                bytes[at] = static_cast<std::uint8_t>(random());
                break;
            case 1:
                // Cuts stop at 14 bytes, the header's length, so the damage lands in the tracks
                // instead of only making the file too short.
                bytes.resize(std::max<std::size_t>(at, 14));
                break;
            case 2:
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             static_cast<std::uint8_t>(random()));
                break;
            default:
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            }
        }
        // A rejected file is allowed; only a returned pattern is checked.
        if (const auto p = readBytes(bytes)) expectPromisesKept(*p);
    }
}

TEST(OstrelPatternFile, ReadsAWholePattern)
{
    // At division 480 a step is 120 ticks. The notes start at ticks 0 and 480 (steps 0 and 4) and
    // last 240 and 480 ticks (2 and 4 steps). The end at tick 2400 is step 20, so two bars. Tempo
    // 600000 gives 100 bpm, one flat minor gives root 2 minor, and the track name beats the given
    // name.
    const Bytes bytes =
        file(480, {track({trackName("Night Walk"), tempo(600000), keySignature(-1, 1),
                          textEvent("OSTREL PATTERN \xC2\xB7 HEAVY \xC2\xB7 BASS"), on(0, 38, 110),
                          off(240, 38), on(240, 41, 64), off(480, 41), endOfTrack(1440)})});
    const auto p = readBytes(bytes, "Fallback \xC2\xB7 90");
    ASSERT_TRUE(p);
    const Pattern expected{
        "Night Walk", Role::bass, 100.0, 2, Key{2, true}, {{0, 38, 110, 2}, {4, 41, 64, 4}}, "HEAVY"};
    EXPECT_EQ(*p, expected);
}

} // namespace
} // namespace q51
