// One thread renders while another does everything the panels, the host's parameter thread and the
// patch mirror do to the engine. Run under ThreadSanitizer in CI.
#include "dsp/SynthEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "core/FactoryPatches.h"
#include "support/EngineFields.h"

namespace
{
using q51::SynthEngine;
using Kind = SynthEngine::EventKind;

// The render thread works like a host's audio thread, while the test thread plays the panels, the
// parameter thread and the patch mirror all at once.
TEST(EngineThreads, ProducersAndTheRenderThreadShareTheEngineSafely)
{
    SynthEngine engine;
    engine.setSampleRate(48000.0);
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> finite{true};

    std::thread render(
        [&]
        {
            std::vector<float> left(256), right(256);
            // The loop runs until stop is set and at least 200 blocks are done, so the blocks
            // check at the end holds even if the producer loop ends first.
            for (int block = 0; !stop.load() || block < 200; ++block)
            {
                // The arguments change from block to block: the flag is false on blocks 0, 50,
                // 100…, the third value cycles from 90 to 149, and the fourth grows by 0.04 per
                // block.
                engine.syncHost(block % 50 != 0, 256, 90.0 + block % 60, block * 0.04);
                engine.setParameter(static_cast<std::uint64_t>(block % 36), 0.5f);
                // Pitches run from 40 to 79. The note-off pitch is the one whose note-on was
                // posted 20 blocks earlier, so held notes are released while new ones start.
                engine.postRenderEvent(Kind::noteOn, 40 + block % 40, 0.8f);
                engine.postRenderEvent(Kind::noteOff, 40 + (block + 20) % 40, 1.0f);
                engine.render(left.data(), right.data(), 256);
                // Only the left channel is scanned; a single non-finite sample clears the flag for
                // good.
                for (float s : left)
                    if (!std::isfinite(s)) finite = false;
                blocks.fetch_add(1);
            }
        });

    const auto& patches = q51::factoryPatches().patches;
    std::vector<float> frames(4000, 0.1f);
    std::vector<float> scope(2048);
    std::vector<SynthEngine::PatNote> pattern{{0, 60, 1.0f, 2}, {3, 64, 0.9f, 1}, {7, 67, 0.8f, 3}};
    engine.allocateTape(48000.0); // the controller's start-up does this while the host renders
    // Every iteration writes patches, parameters and `params` fields directly, posts events and
    // stages data, so each kind of write overlaps with rendering.
    for (int i = 0; i < 3000; ++i)
    {
        engine.applyPatch(patches[static_cast<std::size_t>(i) % patches.size()]);
        engine.setParameter(static_cast<std::uint64_t>(i % 40), static_cast<float>(i % 7) / 7.0f);
        engine.params.hold = i % 11 == 0 ? 1 : 0;
        engine.params.masterVol = 0.8f;
        engine.params.smpOn = i % 2;
        engine.params.arpOn = i % 9 == 0 ? 1 : 0;
        engine.setMetronome(i % 3 == 0);
        engine.postEvent(Kind::noteOn, 48 + i % 24, 0.7f);
        engine.postEvent(Kind::noteOff, 48 + (i + 12) % 24);
        if (i % 17 == 0) engine.postEvent(Kind::record);
        if (i % 29 == 0) engine.postEvent(Kind::playStop);
        if (i % 41 == 0) engine.postEvent(Kind::patternClear);
        if (i % 23 == 0) engine.postEvent(Kind::arpReset);
        if (i % 10 == 0) engine.stagePattern(pattern, 4 + i % 12);
        if (i % 5 == 0) engine.stageSkip(3, 64);
        // Every 50th iteration stages a sample, and every 100th of those stages a null one, so
        // staging switches between setting and clearing a sample.
        if (i % 50 == 0)
            engine.stageSample(
                i % 100 == 0 ? nullptr : std::make_shared<const q51::SampleVoiceData>(frames, 44100.0, "s"));
        // These reads return values that are thrown away; they are here only so their loads
        // overlap the render thread's writes.
        engine.scopeSnapshot(scope);
        (void)engine.loopStateRaw();
        (void)engine.loopCountBeat();
        (void)(engine.patPos() / std::max<std::int64_t>(engine.patFramesPerStep(), 1));
        (void)engine.patSteps();
        (void)engine.patCycle();
        (void)engine.tape().reviewing.load();
        if (i % 100 == 0) std::this_thread::yield();
    }
    // Setting stop does not end rendering at once; the render thread keeps going until it reaches
    // its 200-block minimum.
    stop = true;
    render.join();
    EXPECT_GE(blocks.load(), 200);
    EXPECT_TRUE(finite.load());
    // A head past 0 shows the render thread fed the scope.
    EXPECT_GT(engine.scope().head(), 0);
}

// Two threads (a host's state, the patch mirror) apply two patches at the same moment, again and
// again: the engine ends on one of them whole, never on a mix of the two.
TEST(EngineThreads, TwoPatchesAppliedAtOnceLeaveOneOfThemWhole)
{
    // Snapshots of each patch applied alone, on an engine no other thread touches, are what the
    // threaded result is compared against.
    const auto& patches = q51::factoryPatches().patches;
    const q51::Patch& a = patches[0];
    const q51::Patch& b = patches[5];
    SynthEngine reference;
    reference.applyPatch(a);
    const auto wholeA = q51::test::patchFields(reference);
    reference.applyPatch(b);
    const auto wholeB = q51::test::patchFields(reference);
    // If the two patches gave the same fields, a mix could never be detected.
    ASSERT_NE(wholeA, wholeB);

    SynthEngine engine;
    int mixes = 0;
    for (int round = 0; round < 200; ++round)
    {
        // The counter is a start barrier: each thread adds one and then spins until both have, so
        // their applyPatch calls overlap.
        std::atomic<int> ready{0};
        const auto apply = [&](const q51::Patch& p)
        {
            ready.fetch_add(1);
            while (ready.load() < 2)
            {
            }
            // Four applications per thread widen the window in which the two can interleave.
            for (int i = 0; i < 4; ++i)
                engine.applyPatch(p);
        };
        std::thread first(apply, std::cref(a));
        std::thread second(apply, std::cref(b));
        first.join();
        second.join();
        const auto now = q51::test::patchFields(engine);
        if (now != wholeA && now != wholeB) ++mixes;
    }
    EXPECT_EQ(mixes, 0) << "rounds that left a mix of two patches";
}

} // namespace
