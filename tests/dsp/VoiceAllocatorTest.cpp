/*
 * Tests VoiceAllocator on a bank of four voices with a NoteRecorder log. Table cases fix which
 * voice a note takes and whether it starts from silence. Others check the marks logged by noteOn,
 * noteOff, retarget, releaseGated and the solo calls, and when solo counts as starting from
 * silence. A last test checks that seeded pitch drift repeats and covers its span.
 */
#include "dsp/VoiceAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "NoteRecorder.h"

using q51::Voice;
using q51::VoiceAllocator;
using q51::test::NoteMark;
using q51::test::NoteRecorder;

namespace
{

struct Rig
{
    q51::EngineParams params;
    q51::VoiceBank voices;
    NoteRecorder log;
    // Members initialise in declaration order, so the bank, params and log exist before the
    // allocator that is built on them.
    VoiceAllocator allocator{voices, params, log};
};

struct Sounding
{
    bool active, gate;
    std::int32_t midi;
    // A smaller order means an older voice; the oldest is stolen first, so orders 5, 2, 7, 3 give
    // voice 1.
    std::uint64_t order;
};

TEST(VoiceAllocator, TakesTheSameNoteThenAFreeVoiceThenTheOldest)
{
    struct Case
    {
        const char* name;
        Sounding before[4];
        std::int32_t midi;
        int voice;        // the voice that gets the note
        bool fromSilence; // no other voice sounds
    };
    const Sounding free{false, false, 0, 0};
    // A voice already on the same note, even a released one, wins over a free voice. Otherwise the
    // first free or inactive voice is taken, and otherwise the lowest order, with the first voice
    // winning ties. fromSilence is true only when no voice other than the chosen one is active.
    const Case cases[] = {
        {"all free", {free, free, free, free}, 60, 0, true},
        {"first free", {{true, true, 60, 1}, free, free, free}, 62, 1, false},
        {"same note first", {{true, true, 60, 1}, free, free, free}, 60, 0, true},
        {"same note, released, before a free voice",
         {{true, true, 64, 1}, free, free, {true, false, 60, 2}},
         60,
         3,
         false},
        {"oldest stolen",
         {{true, true, 60, 5}, {true, true, 62, 2}, {true, true, 64, 7}, {true, true, 65, 3}},
         67,
         1,
         false},
        {"first of equals",
         {{true, true, 60, 4}, {true, true, 62, 4}, {true, true, 64, 4}, {true, true, 65, 4}},
         67,
         0,
         false},
        {"a voice ended in silence is free",
         {{false, false, 60, 9}, {true, true, 62, 1}, free, free},
         67,
         0,
         false},
    };
    for (const Case& c : cases)
    {
        Rig rig;
        for (int v = 0; v < 4; ++v)
        {
            Voice x;
            x.active = c.before[v].active;
            x.gate = c.before[v].gate;
            x.midi = c.before[v].midi;
            x.order = c.before[v].order;
            rig.voices.store(v, x);
        }
        EXPECT_EQ(rig.allocator.noteOn(c.midi, 0.5f), c.fromSilence) << c.name;
        const Voice x = rig.voices.load(c.voice);
        EXPECT_TRUE(x.active && x.gate) << c.name;
        EXPECT_EQ(x.midi, c.midi) << c.name;
        EXPECT_FLOAT_EQ(x.level, 0.5f) << c.name;
        // Only the chosen voice changes; the others keep their notes.
        for (int v = 0; v < 4; ++v)
        {
            if (v == c.voice) continue;
            EXPECT_EQ(rig.voices.load(v).midi, c.before[v].midi) << c.name;
        }
    }
}

TEST(VoiceAllocator, LogsEachStartAndEachReleasedVoice)
{
    struct Case
    {
        const char* name;
        std::function<void(VoiceAllocator&)> play;
        std::vector<NoteMark> log;
    };
    const Case cases[] = {
        {"start", [](VoiceAllocator& a) { a.noteOn(60, 1.0f); }, {{0, 60, true}}},
        {"a release of a note not gated logs nothing",
         [](VoiceAllocator& a)
         {
             // The second noteOff, and the one for a note never played, find no gated voice and
             // log nothing.
             a.noteOn(60, 1.0f);
             a.noteOff(60);
             a.noteOff(60);
             a.noteOff(61);
         },
         {{0, 60, true}, {0, 60, false}}},
        {"a retriggered note is one voice, released once",
         [](VoiceAllocator& a)
         {
             // Both noteOns land on voice 0 and each logs a start, but only one release follows.
             a.noteOn(60, 1.0f);
             a.noteOn(60, 1.0f);
             a.noteOff(60);
         },
         {{0, 60, true}, {0, 60, true}, {0, 60, false}}},
        {"retarget logs the old note's release then the new start; to the same note nothing",
         [](VoiceAllocator& a)
         {
             a.noteOn(60, 1.0f);
             a.retarget(0, 64);
             a.retarget(0, 64);
         },
         {{0, 60, true}, {0, 60, false}, {0, 64, true}}},
        {"releasing every gated voice logs nothing",
         [](VoiceAllocator& a)
         {
             a.noteOn(60, 1.0f);
             a.noteOn(64, 1.0f);
             // releaseGated logs no release, and afterwards noteOff(60) finds nothing gated.
             a.releaseGated();
             a.noteOff(60);
         },
         {{0, 60, true}, {0, 64, true}}},
        {"solo moves one voice and returns to the held note",
         [](VoiceAllocator& a)
         {
             // Solo keeps one voice and a list of held notes: lifting 64 while 60 is still held
             // moves the voice back to 60, logged as a release and a fresh start.
             a.soloNoteOn(60, 1.0f);
             a.soloNoteOn(64, 1.0f);
             a.soloNoteOff(64);
             a.soloNoteOff(60);
         },
         {{0, 60, true}, {0, 60, false}, {0, 64, true}, {0, 64, false}, {0, 60, true}, {0, 60, false}}},
    };
    for (const Case& c : cases)
    {
        Rig rig;
        c.play(rig.allocator);
        EXPECT_EQ(rig.log.marks, c.log) << c.name;
    }
}

TEST(VoiceAllocator, SoloStartsFromSilenceOnlyWithoutASoundingVoice)
{
    Rig rig;
    // The first solo note starts from silence; the second retargets the sounding voice instead.
    EXPECT_TRUE(rig.allocator.soloNoteOn(60, 1.0f));
    EXPECT_FALSE(rig.allocator.soloNoteOn(64, 1.0f)); // retargeted
    rig.allocator.releaseGated();
    // The held list is now empty, but voice 0 is still active while it releases, so the next solo
    // note takes voice 1 and does not start from silence.
    rig.allocator.forgetSoloNotes();
    EXPECT_TRUE(rig.allocator.soloHeld().empty());
    EXPECT_FALSE(rig.allocator.soloNoteOn(67, 1.0f)); // a voice of its own: the released one still sounds
    EXPECT_EQ(rig.voices.load(1).midi, 67);
}

TEST(VoiceAllocator, DriftStaysWithinItsSpanAndRepeatsFromASeed)
{
    Rig a, b;
    // The same seed gives both rigs the same drift sequence, compared exactly note by note.
    a.allocator.seedDrift(7);
    b.allocator.seedDrift(7);
    float lowest = 0.0f, highest = 0.0f;
    for (int i = 0; i < 2000; ++i)
    {
        const int midi = 40 + i % 4; // the same four notes: each reuses its voice
        a.allocator.noteOn(midi, 1.0f);
        b.allocator.noteOn(midi, 1.0f);
        const float da = a.voices.load(i % 4).drift;
        ASSERT_EQ(da, b.voices.load(i % 4).drift);
        lowest = std::min(lowest, da);
        highest = std::max(highest, da);
    }
    // Drift lies in [-1.8, 1.8), and the 1.7 bounds show that 2000 draws reach close to both ends.
    EXPECT_GE(lowest, -1.8f);
    EXPECT_LT(highest, 1.8f);
    EXPECT_LT(lowest, -1.7f); // the whole span is used
    EXPECT_GT(highest, 1.7f);
}

} // namespace
