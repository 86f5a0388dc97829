/*
 * Checks layPattern, which reads a MIDI file into the first empty pattern slot under key prefix 0,
 * stores it with its bar count, makes that slot current and reports an outcome. Each test builds a
 * controller with make(). Input files come from fileOf or the midi byte helpers, and results are
 * read back through the controller's pattern store. The outcomes covered are laid, noNotes,
 * notAPattern, smpteTime and slotsFull; in these tests none but laid changes the store.
 */
#include "app/LayPattern.h"

#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "support/MidiBytes.h"

namespace q51::test
{
namespace
{
using namespace midi;

// 96 ticks a quarter note: a 16th-note step is 24 ticks. Each note starts at its step, one step long.
Bytes fileOf(std::initializer_list<std::pair<int, int>> stepsAndKeys, int velocity = 127)
{
    // Events are written as deltas, and last holds the step where the previous note ended, so each
    // gap is (step - last) steps. For {{0,48},{4,52}}: on at tick 0, off at 24, last = 1; the next
    // on comes (4 - 1) * 24 = 72 ticks later, at tick 96, which is step 4. Steps are given in
    // rising order, each at or after the previous note's end.
    Bytes events;
    int last = 0;
    for (const auto& [step, key] : stepsAndKeys)
    {
        append(events, on(std::uint64_t(step - last) * 24, key, velocity));
        append(events, off(24, key));
        last = step + 1;
    }
    append(events, endOfTrack());
    // Division 96 in the header is what makes a 16th step 24 ticks long.
    Bytes file = header(96);
    append(file, chunk("MTrk", events));
    return file;
}

class LayPatternTest : public ControllerTest
{
protected:
    // The transpose is added to every key before it is stored.
    PatternLaying layFile(const Bytes& file, int transpose = 0)
    {
        return layPattern(*controller, std::span<const std::uint8_t>(file.data(), file.size()), transpose);
    }
    // Gives only the slot's display name, or nullopt when nothing was laid.
    std::optional<std::string> lay(const Bytes& file, int transpose = 0)
    {
        return layFile(file, transpose).slotName();
    }
    // One event is enough to make a slot count as filled.
    void fill(int slot) { controller->patterns().setSlot(0, slot, {{0, 60, std::nullopt, std::nullopt}}); }
    // at() throws when the slot key is absent, which fails the test rather than reading nothing.
    const std::vector<PatternEvent>& slotEvents(int slot)
    {
        return controller->patterns().patterns().at(PatternStore::slotKey(0, slot));
    }
};

TEST_F(LayPatternTest, FillsTheFirstEmptySlotAndMakesItCurrent)
{
    make();
    fill(0);
    fill(1);
    controller->patterns().setSlot(0, 2, {}); // present but empty counts as empty
    fill(3);
    int told = 0;
    auto sub = controller->changes.subscribe([&] { ++told; });

    // Velocity 64 is stored as the fraction 64/127, and each one-step note keeps length 1. Slot 2
    // is the first empty one, and its one-based name is P3.
    const auto laying = layFile(fileOf({{0, 48}, {4, 52}}, 64));
    EXPECT_EQ(laying.outcome, PatternLaying::Outcome::laid);
    EXPECT_EQ(laying.slot, 2);
    EXPECT_EQ(laying.slotName(), "P3");
    const auto& events = slotEvents(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (PatternEvent{0, 48, 64.0f / 127.0f, 1}));
    EXPECT_EQ(events[1], (PatternEvent{4, 52, 64.0f / 127.0f, 1}));
    // Both notes fall within the first 16 steps, so the pattern is one bar long.
    EXPECT_EQ(controller->patterns().patternBars().at("0_2"), 1);
    EXPECT_EQ(controller->patterns().currentSlot(0), 2);
    EXPECT_GT(told, 0);
    // Saved: a fresh store over the same files reads it back.
    landed();
    PatternStore reread(*standard, home.documents());
    EXPECT_EQ(reread.patterns().at("0_2"), events);
    EXPECT_EQ(reread.currentSlot(0), 2);
}

TEST_F(LayPatternTest, TransposeClampsKeysToTheMidiRange)
{
    make();
    EXPECT_EQ(lay(fileOf({{0, 120}, {1, 60}}), 12), "P1");
    EXPECT_EQ(slotEvents(0)[0].key, 127);
    EXPECT_EQ(slotEvents(0)[1].key, 72);
    EXPECT_EQ(lay(fileOf({{0, 5}}), -12), "P2");
    EXPECT_EQ(slotEvents(1)[0].key, 0);
}

TEST_F(LayPatternTest, BarsAreClampedToOneToEight)
{
    make();
    // A note in bar 12 makes a pattern of 12 bars.
    EXPECT_EQ(lay(fileOf({{0, 60}, {11 * 16 + 3, 62}})), "P1");
    // Step 11 * 16 + 3 = 179 lies in bar 12 (179 / 16 = 11, counted from zero), above 8, so the
    // stored count is 8. A single note at step 0 gives the lower bound of 1.
    EXPECT_EQ(controller->patterns().patternBars().at("0_0"), 8);
    EXPECT_EQ(lay(fileOf({{0, 60}})), "P2");
    EXPECT_EQ(controller->patterns().patternBars().at("0_1"), 1);
}

TEST_F(LayPatternTest, NothingChangesWithoutNotesOrAFreeSlot)
{
    make();
    Bytes noNotes = header(96);
    append(noNotes, chunk("MTrk", endOfTrack()));
    const Bytes garbage = text("not a midi file");
    EXPECT_EQ(layFile(noNotes).outcome, PatternLaying::Outcome::noNotes);
    EXPECT_EQ(layFile(garbage).outcome, PatternLaying::Outcome::notAPattern);
    // A MIDI file timed in SMPTE frames (25 a second, 40 ticks each) has no beats to lay on steps.
    Bytes smpte = header(0xE7, 40);
    append(smpte, track({on(0, 60), off(40, 60), endOfTrack()}));
    EXPECT_EQ(layFile(smpte).outcome, PatternLaying::Outcome::smpteTime);
    EXPECT_EQ(lay(noNotes), std::nullopt);
    EXPECT_TRUE(controller->patterns().patterns().empty());

    // With all eight slots filled and slot 5 current, no laying may touch patterns, bar counts or
    // the current slot.
    for (int slot = 0; slot < 8; ++slot)
        fill(slot);
    controller->patterns().setCurrentSlot(5, 0);
    const auto before = controller->patterns().patterns();
    EXPECT_EQ(layFile(fileOf({{0, 60}})).outcome, PatternLaying::Outcome::slotsFull);
    EXPECT_EQ(layFile(noNotes).outcome, PatternLaying::Outcome::slotsFull)
        << "the panel tells of the full slots first";
    EXPECT_EQ(lay(fileOf({{0, 60}})), std::nullopt);
    EXPECT_EQ(controller->patterns().patterns(), before);
    EXPECT_TRUE(controller->patterns().patternBars().empty());
    EXPECT_EQ(controller->patterns().currentSlot(0), 5);
}

TEST_F(LayPatternTest, TheLaidPatternPlays)
{
    make();
    ASSERT_EQ(lay(fileOf({{0, 60}, {8, 67}})), "P1");
    // The engine now holds the slot's notes: playing it sounds.
    engine->postEvent(SynthEngine::EventKind::playStop);
    std::vector<float> l(4800), r(4800);
    float peak = 0.0f;
    for (int block = 0; block < 20; ++block)
    {
        engine->render(l.data(), r.data(), 4800);
        for (float v : l)
            peak = std::max(peak, std::abs(v));
    }
    EXPECT_GT(peak, 0.01f);
}

} // namespace
} // namespace q51::test
