/*
 * Checks two things about patterns. Staging clamps each note's duration and the pattern's step
 * count to at least one, while keeping the note and its level. A player given a chord one note
 * larger than its sounding capacity releases the oldest note before starting the extra one. A
 * pattern goes through stage, which sets pending, then take, which clears it; playStop and a
 * single run then send the notes to a NoteRecorder, which lists starts and stops in order, all at
 * frame 0.
 */
#include "dsp/PatternPlayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "NoteRecorder.h"

using q51::PatNote;
using q51::PatternPlayer;
using q51::StagedPattern;
using q51::test::NoteMark;
using q51::test::NoteRecorder;

namespace
{

TEST(StagedPattern, NotesLastAtLeastOneStepAndPatternsOneStep)
{
    struct Case
    {
        std::int32_t dur, wantDur;
        std::int64_t steps, wantSteps;
    };
    // Zero and negative values come out as 1, e.g. a duration of −3 with −16 steps gives a
    // duration of 1 and 1 step; positive ones such as 5 and 64 pass through unchanged.
    const Case cases[] = {{0, 1, 0, 1}, {-3, 1, -16, 1}, {1, 1, 1, 1}, {5, 5, 64, 64}};
    for (const Case& c : cases)
    {
        StagedPattern staged;
        const std::vector<PatNote> notes = {{2, 60, 0.7f, c.dur}};
        staged.stage(notes, c.steps);
        ASSERT_EQ(staged.count, 1);
        EXPECT_EQ(staged.events[0].dur, c.wantDur) << c.dur;
        EXPECT_EQ(staged.steps, c.wantSteps) << c.steps;
        EXPECT_EQ(staged.events[0].note, 60);
        EXPECT_FLOAT_EQ(staged.events[0].level, 0.7f);
        EXPECT_TRUE(staged.pending);
    }
}

TEST(PatternPlayer, AFullSetOfSoundingNotesReleasesTheOldestBeforeTheNextStarts)
{
    q51::EngineParams params;
    q51::HostSync host;
    PatternPlayer player{params};
    NoteRecorder notes;

    StagedPattern staged;
    std::vector<PatNote> chord;
    // The inclusive bound gives capacity plus one notes, all at step 0, so the last start finds
    // every slot taken.
    for (std::int32_t n = 0; n <= PatternPlayer::soundingCapacity; ++n)
        chord.push_back({0, 30 + n, 1.0f, 8});
    staged.stage(chord, 16);
    player.take(staged);
    EXPECT_FALSE(staged.pending);
    player.playStop(notes, host);
    player.run(notes, false);

    const std::int32_t last = 30 + PatternPlayer::soundingCapacity;
    // Every note in the chord starts, plus the single stop that made room.
    ASSERT_EQ(notes.marks.size(), chord.size() + 1);
    EXPECT_EQ(notes.marks[chord.size() - 1], (NoteMark{0, 30, false})); // the first note, made room for
    EXPECT_EQ(notes.marks.back(), (NoteMark{0, last, true}));
    const auto sounding = player.soundingNotes();
    ASSERT_EQ(sounding.size(), static_cast<std::size_t>(PatternPlayer::soundingCapacity));
    EXPECT_EQ(sounding.front(), last - 1); // the newest took the freed slot's place
    EXPECT_EQ(sounding.back(), last);
}

} // namespace
