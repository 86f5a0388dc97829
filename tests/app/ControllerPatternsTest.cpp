/*
 * Exercises the controller's pattern features against a real engine rendered by hand: quantised
 * capture of keys while recording, held time turned into note length, step entry in the editor,
 * tap tempo, the display timer, chaining of linked slots, and the eight pattern memories. The
 * engine's loop state is driven by posted record and playStop events followed by render(), and the
 * fixture's hand-driven main thread supplies both timer ticks and the clock that measures how long
 * a key was held. Steps are 6000 frames long, and SynthEngineProbe reads what the engine holds
 * after a push.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ControllerFixture.h"
#include "support/SynthEngineProbe.h"

#include <nlohmann/json.hpp>

namespace q51
{
namespace
{
using test::ControllerTest;
using namespace std::chrono_literals;
using Loop = SynthEngine::LoopState;

TEST(QuantizedStepIndex, NearestStepOnceSeventyPercentHavePassed)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        int count;
        double position, stepLength;
        int expected;
    } cases[] = {
        {16, 3.6, 1.0, 3}, {16, 3.75, 1.0, 4}, {64, 63.75, 1.0, 0}, {16, 0.7, 1.0, 1}, {0, 5.0, 1.0, 0},
        {16, 5.0, 0.0, 0}, {16, -2.0, 1.0, 0}, {16, 1e300, 1.0, 0}, {16, inf, 1.0, 0}, {16, nan, 1.0, 0},
        {16, 3.0, nan, 0}, {16, 3.0, -1.0, 0}, {16, 18.0, 1.0, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quantizedStepIndex(c.count, c.position, c.stepLength), c.expected)
            << c.count << " " << c.position << " " << c.stepLength;
}

class Patterns : public ControllerTest
{
protected:
    // 6000 frames at 48000 Hz is 0.125 s, one sixteenth note at 120 BPM.
    static constexpr int stepFrames = 6000; // 120 BPM at 48 kHz

    void renderUntil(Loop state)
    {
        // At most 1000 blocks of 512 frames, then the state must have been reached.
        for (int i = 0; i < 1000 && engine->loopState() != state; ++i)
            render(512);
        ASSERT_EQ(engine->loopState(), state);
    }
    void startRecording()
    {
        // The record event first starts a count-in and only afterwards recording.
        engine->postEvent(SynthEngine::EventKind::record);
        render(64);
        ASSERT_EQ(engine->loopState(), Loop::countIn);
        renderUntil(Loop::recording);
    }
    // Renders up to the given position (in steps) of the pattern.
    void renderToStep(double steps)
    {
        // For 3.6 steps the target is 21600 frames; the render only moves forward, hence the check
        // that the engine is not already past it.
        const auto target = static_cast<std::int64_t>(steps * stepFrames);
        const auto now = engine->patPos();
        ASSERT_LE(now, target);
        render(static_cast<int>(target - now));
    }
    const std::vector<PatternEvent>& slot(int index)
    {
        // A slot with no entry in the store reads as this shared empty list.
        static const std::vector<PatternEvent> none;
        const auto& map = controller->patterns().patterns();
        const auto it = map.find(PatternStore::slotKey(0, index));
        return it == map.end() ? none : it->second;
    }
};

TEST_F(Patterns, KeysWhileRecordingAreCapturedOnQuantisedSteps)
{
    auto& c = make();
    startRecording();
    renderToStep(3.6);
    // At 3.6 steps the key lands on step 3, and at 3.8 steps it is past 70% and lands on step 4.
    c.noteOn(60, 0.8f);
    renderToStep(3.8);
    c.noteOn(62, 0.02f);
    ASSERT_EQ(slot(0).size(), 2u);
    EXPECT_EQ(slot(0)[0], (PatternEvent{3, 60, 0.8f, std::nullopt}));
    EXPECT_EQ(slot(0)[1], (PatternEvent{4, 62, 0.02f, std::nullopt})) << "velocity as received";
    landed();
    // Capture also writes the pattern file in the documents folder.
    EXPECT_TRUE(std::filesystem::exists(home.documents() / "q51-patterns.json"));
    EXPECT_EQ(c.heldNotes(), (std::set<int>{60, 62}));
    EXPECT_EQ(q51::SynthEngineProbe(*engine).pattern().skipCount(), 0);
    render(16);
    EXPECT_EQ(q51::SynthEngineProbe(*engine).pattern().eventCount(), 2) << "pushed to the engine";
    // A skip count of 0 before the push and 1 after it shows the push happened while the engine
    // was still in step 3.
    EXPECT_EQ(q51::SynthEngineProbe(*engine).pattern().skipCount(), 1)
        << "step 4 has not begun: its new note is passed over once";
}

TEST_F(Patterns, HeldTimeBecomesTheNoteLength)
{
    auto& c = make();
    startRecording();
    const struct
    {
        int key;
        double heldSteps;
        std::optional<std::int64_t> duration;
    } cases[] = {{60, 1.4, std::nullopt}, {62, 2.5, 3}, {64, 480.0, 16}};
    for (const auto& k : cases)
    {
        c.noteOn(k.key, 1.0f);
        // The hold is measured on the main thread's clock, so 2.5 steps means advancing 2.5 × 6000
        // / 48000 = 0.3125 s.
        main.advanceSeconds(k.heldSteps * stepFrames / 48000.0);
        c.noteOff(k.key);
    }
    ASSERT_EQ(slot(0).size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(slot(0)[i].duration, cases[i].duration) << cases[i].key;
    EXPECT_TRUE(c.patCaptureHeld().empty());
}

TEST_F(Patterns, ASecondPressOnTheSameStepAddsNothingButItsReleaseSetsTheLength)
{
    auto& c = make();
    startRecording();
    c.noteOn(60, 1.0f);
    c.noteOff(60);
    // The second press is in the same step, so the first press's velocity of 1.0 stays.
    c.noteOn(60, 0.5f);
    ASSERT_EQ(slot(0).size(), 1u);
    EXPECT_EQ(slot(0)[0].velocity, 1.0f);
    main.advanceSeconds(4 * stepFrames / 48000.0);
    c.noteOff(60);
    EXPECT_EQ(slot(0)[0].duration, 4);
}

TEST_F(Patterns, NothingIsCapturedWhilePlayingOrCountingIn)
{
    auto& c = make();
    engine->postEvent(SynthEngine::EventKind::record);
    render(64);
    // This key falls in the count-in, so nothing is recorded.
    c.noteOn(60, 1.0f);
    c.noteOff(60);
    engine->postEvent(SynthEngine::EventKind::record); // cancel the count-in
    engine->postEvent(SynthEngine::EventKind::playStop);
    render(64);
    ASSERT_EQ(engine->loopState(), Loop::playing);
    c.noteOn(62, 1.0f);
    EXPECT_TRUE(slot(0).empty());
    EXPECT_TRUE(c.patCaptureHeld().empty());
}

TEST_F(Patterns, KeysEnterStepsWhileTheEditorIsOpen)
{
    auto& c = make();
    c.setShowPatternEditor(true);
    c.setSeqSelectedStep(15);
    c.noteOn(67, 1.0f);
    ASSERT_TRUE(c.patch().pattern);
    EXPECT_EQ(c.patch().pattern->size(), 16u);
    EXPECT_EQ(c.patch().pattern->at(15), 67);
    // The edited step is pushed to the engine at once.
    EXPECT_EQ(engine->params.seqNotes[15].load(), 67);
    // The selection moves one step on after entry, wrapping from 15 to 0.
    EXPECT_EQ(c.seqSelectedStep(), 0);
    EXPECT_TRUE(c.isEdited());

    c.tapStep(3);
    EXPECT_EQ(c.seqSelectedStep(), 3);
    // Tapping an unselected step selects it without changing it.
    EXPECT_EQ(c.patch().pattern->at(3), -1);
    c.setStep(3, 50);
    c.tapStep(3);
    EXPECT_EQ(c.patch().pattern->at(3), -1) << "tapping the selected step makes it a rest";
    EXPECT_EQ(c.seqSelectedStep(), 3);
}

TEST_F(Patterns, TapTempo)
{
    auto& c = make();
    c.tapTempo();
    EXPECT_FALSE(c.patch().seqTempo) << "one tap does nothing";
    const struct
    {
        double gap, tempo;
    } cases[] = {{0.5, 0.4}, {2.0, 0.0}, {0.2, 1.0}, {0.75, 0.2}};
    for (const auto& t : cases)
    {
        // A 5 s pause is long enough that the next tap starts a new series rather than adding to
        // the last one.
        main.advanceSeconds(5.0); // a new series
        c.tapTempo();
        main.advanceSeconds(t.gap);
        c.tapTempo();
        ASSERT_TRUE(c.patch().seqTempo);
        EXPECT_DOUBLE_EQ(*c.patch().seqTempo, t.tempo) << t.gap;
    }
    // The intervals are the differences between successive tap times.
    EXPECT_EQ(SynthController::tapIntervals({1.0, 1.5, 2.5}), (std::vector<double>{0.5, 1.0}));
}

TEST_F(Patterns, TimerPublishesThePlayerAndStopsWithIt)
{
    auto& c = make();
    engine->postEvent(SynthEngine::EventKind::record);
    render(64);
    c.startPatternTimer();
    // One 50 ms tick during the count-in shows no running display and step −1.
    main.advance(50ms);
    EXPECT_FALSE(c.patDisplayRunning());
    EXPECT_EQ(c.patDisplayStep(), -1);
    EXPECT_TRUE(c.patternTimerRunning()) << "keeps going through the count-in";

    renderUntil(Loop::recording);
    renderToStep(2.5);
    int changes = 0;
    auto s = c.changes.subscribe([&] { ++changes; });
    main.advance(50ms);
    EXPECT_TRUE(c.patDisplayRunning());
    EXPECT_EQ(c.patDisplayStep(), 2);
    // Both the running flag and the step changed on this tick, which gives two notifications.
    EXPECT_EQ(changes, 2);
    main.advance(50ms);
    EXPECT_EQ(changes, 2) << "unchanged values send nothing";

    engine->postEvent(SynthEngine::EventKind::playStop);
    render(64);
    main.advance(50ms);
    EXPECT_FALSE(c.patDisplayRunning());
    EXPECT_EQ(c.patDisplayStep(), -1);
    EXPECT_FALSE(c.patternTimerRunning());
    // Stopping the transport also removes the timer from the main thread.
    EXPECT_EQ(main.timerCount(), 0u);
}

TEST_F(Patterns, TimerEndsWithTheController)
{
    make().startPatternTimer();
    controller.reset();
    // Destroying the controller removes its timer, so later ticks have nothing to call.
    main.advance(200ms); // must not touch the controller
    EXPECT_EQ(main.timerCount(), 0u);
}

class LinkedPatterns : public Patterns
{
protected:
    void SetUp() override
    {
        // Links track 0 in the standard suite before make(), so the controller reads it at
        // start-up.
        standard->set("q51.patternLink.v1", SettingsDictionary{{"0", SettingsValue(true)}});
    }
    void fill(int index, int key)
    {
        // One note at step 0 is enough to count the slot as filled; save() stores it.
        controller->patterns().setSlot(0, index, {PatternEvent{0, key, {}, {}}});
        controller->patterns().save();
    }
};

TEST_F(LinkedPatterns, TheNextFilledSlotIsStagedOncePerPassAtTheLastStep)
{
    auto& c = make();
    ASSERT_TRUE(c.patterns().isLinked(0));
    fill(0, 60);
    fill(2, 64);
    c.pushPatternToEngine();
    engine->postEvent(SynthEngine::EventKind::playStop);
    render(64);
    c.startPatternTimer();
    renderToStep(14.5);
    main.advance(50ms);
    EXPECT_EQ(c.patterns().currentSlot(0), 0);
    renderToStep(15.2);
    main.advance(50ms);
    // From the last step, index 15 of 16, the next filled slot is staged; empty slot 1 is passed
    // over, so slot 0 chains to 2.
    EXPECT_EQ(c.patterns().currentSlot(0), 2);
    renderToStep(15.6);
    main.advance(50ms);
    EXPECT_EQ(c.patterns().currentSlot(0), 2) << "once a pass";

    // One more step of frames crosses the loop end, so the position wraps back below step 15.
    render(stepFrames); // into the next pass
    ASSERT_LT(engine->patPos(), 15 * stepFrames);
    renderToStep(15.2);
    main.advance(50ms);
    // In the next pass slot 2 chains on, wrapping back round to slot 0, the only other filled
    // slot.
    EXPECT_EQ(c.patterns().currentSlot(0), 0);
}

TEST_F(LinkedPatterns, WithOnlyTheCurrentSlotFilledNothingMoves)
{
    auto& c = make();
    fill(0, 60);
    engine->postEvent(SynthEngine::EventKind::playStop);
    render(64);
    c.startPatternTimer();
    renderToStep(15.2);
    main.advance(50ms);
    // With no other filled slot there is nothing to stage.
    EXPECT_EQ(c.patterns().currentSlot(0), 0);
}

TEST_F(Patterns, StoringAMemoryWritesAllEightAndLeavesThePatch)
{
    auto& c = make();
    c.storePatternSlot(2);
    ASSERT_TRUE(c.patternSlots()[2]);
    // From the default patch the memory holds 16 rests, tempo 0.4 and gate 0.5.
    EXPECT_EQ(c.patternSlots()[2]->steps, std::vector<std::int64_t>(16, -1));
    EXPECT_EQ(c.patternSlots()[2]->tempo, 0.4);
    EXPECT_EQ(c.patternSlots()[2]->gate, 0.5);
    EXPECT_FALSE(c.isEdited());
    const auto stored = nlohmann::json::parse(storedText(*shared, "q51.patterns"));
    ASSERT_EQ(stored.size(), 8u);
    // The stored JSON always has eight entries, and empty memories are null.
    EXPECT_TRUE(stored[0].is_null());
    EXPECT_EQ(stored[2]["tempo"], 0.4);
}

TEST_F(Patterns, RecallingAMemoryTakesItsSequenceTempoAndGate)
{
    auto& c = make();
    c.recallPatternSlot(5);
    EXPECT_FALSE(c.isEdited()) << "an empty memory changes nothing";
    EXPECT_FALSE(c.patch().pattern);

    c.setStep(0, 48);
    c.setParam("seqTempo", 0.55);
    c.storePatternSlot(1);
    c.setStep(0, std::nullopt);
    c.setParam("seqTempo", 0.1);
    c.setEdited(false);
    c.recallPatternSlot(1);
    EXPECT_EQ(c.patch().pattern->at(0), 48);
    EXPECT_EQ(c.patch().seqTempo, 0.55);
    EXPECT_EQ(c.patch().seqGate, 0.5);
    EXPECT_TRUE(c.isEdited());
    EXPECT_EQ(engine->params.seqNotes[0].load(), 48);
    // The engine's tempo is 0.55 × 200 + 40 = 150 BPM.
    EXPECT_FLOAT_EQ(engine->params.seqBPM.load(), 0.55f * 200 + 40);
    EXPECT_EQ(Patch::decode(storedText(*shared, "q51.current")), c.patch());

    // The memories survive a restart.
    controller.reset();
    // The memories are read back from "q51.patterns" in the shared suite by the new controller.
    EXPECT_EQ(make().patternSlots()[1]->steps.at(0), 48);
}

} // namespace
} // namespace q51
