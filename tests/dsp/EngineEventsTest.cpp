/*
 * Tests how the engine takes in events and staged hand-overs at the start of a render block,
 * driven through EngineRig. Events posted from other threads wait behind the producers' lock until
 * a block takes them. Render-thread events go into a fixed number of per-block slots instead.
 * Patterns, skips and samples are staged the same way and appear only after a drain or run. The
 * cases cover posting order, hold and reset, dropped unknown or overflowing input, sample
 * ownership and how often a block takes the lock.
 */
#include "dsp/SynthEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EngineTestSupport.h"

using q51::SampleVoiceData;
using q51::SynthEngine;
using q51::test::EngineRig;
using q51::test::Kind;

namespace
{

// All four events land in one block and must apply in posting order: note 60 ends released, and
// note 62 ends gated because its off came before its on.
TEST(EngineEvents, EventsOfOneBlockApplyInPostingOrder)
{
    EngineRig rig;
    rig.post(Kind::noteOn, 60);
    rig.post(Kind::noteOff, 60);
    rig.post(Kind::noteOff, 62);
    rig.post(Kind::noteOn, 62);
    rig.drain();
    EXPECT_EQ(rig.gatedVoice(60), -1);
    EXPECT_GE(rig.gatedVoice(62), 0);
}

TEST(EngineEvents, HoldDropsNoteOffsUntilTheResetReleasesEverything)
{
    EngineRig rig;
    // With hold set, both note-offs are dropped, so after 1000 frames both voices are still gated.
    rig.engine.params.hold = 1;
    rig.send(Kind::noteOn, 60);
    rig.send(Kind::noteOn, 64);
    rig.send(Kind::noteOff, 60);
    rig.send(Kind::noteOff, 64);
    rig.run(1000);
    EXPECT_GE(rig.gatedVoice(60), 0);
    EXPECT_GE(rig.gatedVoice(64), 0);

    // Hold is cleared before the reset, which then releases every gated voice; the first voice
    // slot is expected to be in its release stage.
    rig.engine.params.hold = 0;
    rig.send(Kind::arpReset);
    EXPECT_EQ(rig.gatedVoice(60), -1);
    EXPECT_EQ(rig.gatedVoice(64), -1);
    EXPECT_EQ(rig.probe().voice(0).env.stage, q51::EnvelopeStage::release);
}

TEST(EngineEvents, ResetEmptiesTheArpeggiatorAndSoloHeldNotes)
{
    EngineRig rig;
    // Solo keeps a list of held notes, two here; switching solo off afterwards does not empty it,
    // so the reset below has to.
    rig.engine.params.solo = 1;
    rig.send(Kind::noteOn, 60);
    rig.send(Kind::noteOn, 64);
    EXPECT_EQ(rig.probe().allocator().soloHeld().size(), 2u);
    rig.engine.params.solo = 0;
    rig.engine.params.arpOn = 1;
    rig.send(Kind::noteOn, 48);
    rig.run(20000); // the arpeggiator sounds its note
    EXPECT_EQ(rig.probe().arpeggiator().held().size(), 1u);
    EXPECT_EQ(rig.probe().arpeggiator().sounding(), 48);

    // After the reset, the arpeggiator's held list and the solo list are empty, its sounding note
    // reads −1 for none, and the note it was playing is no longer gated.
    rig.send(Kind::arpReset);
    EXPECT_TRUE(rig.probe().arpeggiator().held().empty());
    EXPECT_TRUE(rig.probe().allocator().soloHeld().empty());
    EXPECT_EQ(rig.probe().arpeggiator().sounding(), -1);
    EXPECT_EQ(rig.gatedVoice(48), -1);
}

TEST(EngineEvents, ReleaseAllReleasesGatedVoicesAndForgetsSoloNotes)
{
    EngineRig rig;
    rig.engine.params.solo = 1;
    rig.send(Kind::noteOn, 60);
    // Release-all clears the solo list and ungates note 60 without cutting its sound off.
    rig.send(Kind::releaseAll);
    EXPECT_TRUE(rig.probe().allocator().soloHeld().empty());
    EXPECT_EQ(rig.gatedVoice(60), -1);
    EXPECT_TRUE(rig.probe().voice(0).active); // its release tail still sounds
}

TEST(EngineEvents, UnknownKindsAreDropped)
{
    EngineRig rig;
    // Values cast into Kind that the engine does not handle must be dropped when the block drains,
    // leaving no voice active and the loop state at zero.
    rig.engine.postEvent(static_cast<Kind>(9), 60, 1.0f);
    rig.engine.postEvent(static_cast<Kind>(255), 60, 1.0f);
    rig.drain();
    EXPECT_EQ(rig.activeCount(), 0);
    EXPECT_EQ(rig.engine.loopStateRaw(), 0);
}

TEST(EngineEvents, RenderThreadEventsArriveWithoutTheQueueAndOverflowIsDropped)
{
    EngineRig rig;
    // A render-thread event skips the queue, and its velocity of 0.5 reaches the voice as its
    // level.
    rig.engine.postRenderEvent(Kind::noteOn, 67, 0.5f);
    rig.drain();
    const int v = rig.gatedVoice(67);
    ASSERT_GE(v, 0);
    EXPECT_FLOAT_EQ(rig.probe().voice(v).level, 0.5f);

    // renderEventCapacity + 10 note-offs overflow the block's slots; those that fit still release
    // note 67, and the note-on posted after them finds no slot.
    for (int i = 0; i < SynthEngine::renderEventCapacity + 10; ++i)
        rig.engine.postRenderEvent(Kind::noteOff, 67, 1.0f);
    rig.engine.postRenderEvent(Kind::noteOn, 70, 1.0f); // beyond the block's slots: dropped
    rig.drain();
    EXPECT_EQ(rig.gatedVoice(67), -1);
    EXPECT_EQ(rig.gatedVoice(70), -1);
}

TEST(EngineEvents, StagedPatternKeepsTheFirst1024NotesAndAtLeastOneStep)
{
    EngineRig rig;
    // 1500 identical notes at step 0 are cut to the first 1024, and a step count of 0 is raised to
    // 1.
    std::vector<SynthEngine::PatNote> notes(1500, {0, 60, 1.0f, 0});
    rig.engine.stagePattern(notes, 0);
    rig.drain();
    EXPECT_EQ(rig.probe().pattern().eventCount(), 1024);
    EXPECT_EQ(rig.engine.patSteps(), 1);
}

TEST(EngineEvents, ShorterPatternRewindsThePlayer)
{
    EngineRig rig;
    std::vector<SynthEngine::PatNote> notes{{0, 60, 1.0f, 1}};
    // A 16-step pattern with one note; at 120 BPM and 6000 samples a step, 36000 frames put the
    // player six steps in.
    rig.engine.stagePattern(notes, 16);
    rig.send(Kind::playStop);
    rig.run(6000 * 6); // at 120 BPM a step is 6000 samples: now in step 6
    EXPECT_EQ(rig.engine.patPos(), 36000);

    rig.engine.stagePattern(notes, 8); // still inside: position kept
    rig.drain();
    EXPECT_EQ(rig.engine.patPos(), 36000);

    // Four steps span 24000 samples against a position of 36000, so the player rewinds and its
    // last step reads −1; the eight steps above spanned 48000, which is why the position survived.
    rig.engine.stagePattern(notes, 4); // shorter than the position: back to the start
    rig.drain();
    EXPECT_EQ(rig.engine.patPos(), 0);
    EXPECT_EQ(rig.probe().pattern().lastStep(), -1);
}

TEST(EngineEvents, SkipsBeyondSixtyFourAreDropped)
{
    EngineRig rig;
    // 70 skips are staged in one go; only 64 reach the player and the rest are dropped.
    for (int i = 0; i < 70; ++i)
        rig.engine.stageSkip(i, 60);
    rig.drain();
    EXPECT_EQ(rig.probe().pattern().skipCount(), 64);
    rig.engine.stageSkip(1, 61); // the player's list is full too
    rig.drain();
    EXPECT_EQ(rig.probe().pattern().skipCount(), 64);
}

TEST(EngineEvents, SampleHandOverSwapsSlotsAndReleasesOnTheProducer)
{
    EngineRig rig;
    auto a = std::make_shared<const SampleVoiceData>(std::vector<float>(100, 0.1f), 48000.0, "A");
    auto b = std::make_shared<const SampleVoiceData>(std::vector<float>(100, 0.2f), 48000.0, "B");
    std::weak_ptr<const SampleVoiceData> weakA = a;

    // A staged sample stays invisible until the next block takes it in.
    rig.engine.stageSample(std::move(a));
    EXPECT_EQ(rig.probe().liveSample(), nullptr); // not before the next block
    rig.drain();
    ASSERT_NE(rig.probe().liveSample(), nullptr);
    EXPECT_EQ(rig.probe().liveSample()->name, "A");

    rig.engine.stageSample(std::move(b));
    rig.drain();
    EXPECT_EQ(rig.probe().liveSample()->name, "B");
    EXPECT_FALSE(weakA.expired()); // parked in the staged slot, not freed by the render thread

    rig.engine.stageSample(nullptr); // this producer releases A
    EXPECT_TRUE(weakA.expired());
    // The block after the null hand-over clears the live sample.
    rig.drain();
    EXPECT_EQ(rig.probe().liveSample(), nullptr);
}

// A block takes the producers' lock only when one of them handed something over since the last
// take: each kind of hand-over is taken in by the next block, once, and blocks with nothing waiting
// (the host's own MIDI included, which never passes the lock) take nothing.
TEST(EngineEvents, ABlockTakesTheLockOnlyWhenSomethingWaits)
{
    // One entry per kind of hand-over; the captureless lambdas convert to the plain function
    // pointer.
    const struct
    {
        const char* what;
        void (*handOver)(SynthEngine&);
    } handOvers[] = {
        {"an event", [](SynthEngine& e) { e.postEvent(Kind::noteOn, 60, 1.0f); }},
        {"a pattern",
         [](SynthEngine& e) {
             e.stagePattern(std::vector<q51::PatNote>{{0, 60, 1.0f, 4}}, 16);
         }},
        {"a skip", [](SynthEngine& e) { e.stageSkip(0, 60); }},
        {"a sample",
         [](SynthEngine& e) {
             e.stageSample(
                 std::make_shared<const SampleVoiceData>(std::vector<float>(100, 0.1f), 48000.0, "A"));
         }},
    };
    // Each kind gets a fresh rig: 1024 idle frames in 64-frame blocks take nothing, one 64-frame
    // block after the hand-over takes once, and 1024 more frames carrying a render-thread note
    // take nothing more.
    for (const auto& h : handOvers)
    {
        SCOPED_TRACE(h.what);
        EngineRig rig;
        rig.run(1024, 64);
        EXPECT_EQ(rig.probe().inboxTakes(), 0u);
        h.handOver(rig.engine);
        rig.run(64, 64);
        EXPECT_EQ(rig.probe().inboxTakes(), 1u);
        rig.engine.postRenderEvent(Kind::noteOn, 64, 1.0f);
        rig.run(1024, 64);
        EXPECT_EQ(rig.probe().inboxTakes(), 1u);
        EXPECT_GE(rig.gatedVoice(64), 0); // the host's note played without a take
    }
    // What a take found is what it applied.
    EngineRig rig;
    // An event and a skip staged before the same block are both applied by a single take.
    rig.engine.postEvent(Kind::noteOn, 60, 1.0f);
    rig.engine.stageSkip(3, 62);
    rig.drain();
    EXPECT_GE(rig.gatedVoice(60), 0);
    EXPECT_EQ(rig.probe().pattern().skipCount(), 1);
    EXPECT_EQ(rig.probe().inboxTakes(), 1u);
}

} // namespace
