/*
 * Drives one Q51AudioUnit from several threads at once and checks what it ends up holding. The
 * first test posts the shared-patch notification and waits for the apply callback to fire on a
 * thread other than the test's. The second races render, parameter, state and shared-patch calls
 * for 600 ms. The third starts a host restore, a panel apply and a mirror follow at the same
 * instant, 200 times, and requires the engine's patch fields to match the unit's current patch
 * after every round.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "UnitFixture.h"
#include "core/FactoryPatches.h"
#include "platform/Notifier.h"
#include "support/EngineFields.h"

using namespace q51;
using namespace q51::test;
using namespace std::chrono_literals;

using Q51AudioUnitThreadsTest = UnitTest;

TEST_F(Q51AudioUnitThreadsTest, FollowsTheSharedPatchWhenNotified)
{
    auto unit = makeUnit();
    ASSERT_FALSE(unit->allocateRenderResources());
    std::atomic<bool> appliedElsewhere{false};
    const auto testThread = std::this_thread::get_id();
    unit->setOnPatchApplied(
        [&](const Patch& p, Q51AudioUnit::PatchOrigin origin)
        {
            // Counted only when name, shared-patch origin and a foreign thread all match, so an
            // apply done synchronously inside post would not count.
            if (p.name == "NOTIFIED" && origin == Q51AudioUnit::PatchOrigin::sharedPatch &&
                std::this_thread::get_id() != testThread)
                appliedElsewhere = true;
        });
    Patch p;
    p.name = "NOTIFIED";
    p.vcfRes = 0.77;
    storeShared(p);
    ASSERT_TRUE(Notifier::post(patchChangedNotificationName));
    // Polls every 2 ms for at most 3 s and stops as soon as the callback has set the atomic flag.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!appliedElsewhere && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(appliedElsewhere);
    EXPECT_EQ(unit->currentPatch().name, "NOTIFIED");
    // The value has to reach both the host-visible parameter and the engine's atomic parameter,
    // not just the stored patch.
    EXPECT_FLOAT_EQ(param(*unit, "vcfRes").value(), 0.77f);
    EXPECT_FLOAT_EQ(unit->engine().params.vcfRes.load(), 0.77f);
    // The mirror's patch is not host state.
    EXPECT_FALSE(unit->hostDroveState());
}

TEST_F(Q51AudioUnitThreadsTest, RenderParameterStateAndMirrorThreadsRunTogether)
{
    auto unit = makeUnit();
    ASSERT_FALSE(unit->allocateRenderResources());
    std::atomic<int> callbacks{0};
    unit->setOnPatchApplied([&](const Patch&, Q51AudioUnit::PatchOrigin) { ++callbacks; });
    const host::RenderBlock block = unit->internalRenderBlock();
    auto tree = unit->parameterTree();
    std::atomic<bool> stop{false};

    std::thread renderThread(
        [&]
        {
            StereoOut out(256);
            std::vector<host::RenderEvent> events;
            events.reserve(8);
            // Each pass renders two notes in 40..69, controller 74 and an event for parameter 8,
            // then sets parameter i % 36 from the audio thread; for i = 9 that is note 49 on, note
            // 56 off, CC value 9, event value 2/7 and parameter 9 set to 0.
            for (int i = 0; !stop; ++i)
            {
                events = {noteOn(40 + i % 30), noteOff(40 + (i + 7) % 30), controller(74, i % 128),
                          host::RenderEvent::parameterEvent(8, float(i % 7) / 7.0f)};
                out.reset();
                block(out.frames, out.list(), events);
                tree->parameter(std::uint64_t(i % 36))
                    ->setValue(float(i % 3) / 3.0f, nullptr, host::CallerThread::audio);
            }
        });
    // Sets addresses 0..35 in fifths from a plain thread and reads value and string back, racing
    // the audio-thread writes.
    std::thread parameterThread(
        [&]
        {
            for (int i = 0; !stop; ++i)
            {
                auto* p = tree->parameter(std::uint64_t(i % 36));
                p->setValue(float(i % 5) / 5.0f);
                (void)p->value();
                (void)p->string();
            }
        });
    // Cycles presets 0..17 and round-trips the full state; every tenth pass also stores a shared
    // patch and posts the notification, so the mirror path runs alongside.
    std::thread stateThread(
        [&]
        {
            for (int i = 0; !stop; ++i)
            {
                unit->setCurrentPreset(host::Preset{i % 18, ""});
                auto state = unit->fullState();
                unit->setFullState(state);
                unit->syncPendingParameters();
                if (i % 10 == 0)
                {
                    Patch shared;
                    shared.name = "SHARED " + std::to_string(i);
                    storeShared(shared);
                    Notifier::post(patchChangedNotificationName);
                }
            }
        });
    // The threads loop only on the stop flag, so this sleep alone sets how long they race.
    std::this_thread::sleep_for(600ms);
    stop = true;
    renderThread.join();
    parameterThread.join();
    stateThread.join();
    unit->deallocateRenderResources();
    EXPECT_GT(callbacks.load(), 0);
    EXPECT_TRUE(unit->fullState().contains("q51.patch"));
}

// A host restores a state and chooses a preset on its thread while the panel sends its sound on
// the main thread and the mirror follows the shared patch: whatever order they land in, the engine
// plays the very patch the unit holds (and saves) after each round.
TEST_F(Q51AudioUnitThreadsTest, PatchesAppliedAtOnceLeaveTheEngineOnThePatchTheUnitHolds)
{
    auto unit = makeUnit();
    const auto& factory = factoryPatches().patches;
    const auto state = [](const Patch& p)
    {
        const auto json = p.encode().value();
        return host::StateDictionary{{"q51.patch", host::Bytes(json.begin(), json.end())}};
    };
    int mismatches = 0;
    std::string first;
    for (int round = 0; round < 200; ++round)
    {
        std::atomic<int> ready{0};
        // Spin barrier: each thread counts itself in and busy-waits until all three have arrived,
        // so the three calls start as close together as possible.
        const auto together = [&]
        {
            ready.fetch_add(1);
            while (ready.load() < 3)
            {
            }
        };
        // Offsets 0, 7 and 11 pick three different patches whenever there are more than 11; with
        // 20 patches, round 15 uses 15, 2 and 6.
        const Patch& restored = factory[std::size_t(round) % factory.size()];
        const Patch& played = factory[std::size_t(round + 7) % factory.size()];
        const Patch& followed = factory[std::size_t(round + 11) % factory.size()];
        std::thread host(
            [&]
            {
                together();
                unit->setFullState(state(restored));
                unit->setCurrentPreset(host::Preset{std::int64_t(round % 18), ""});
            });
        std::thread panel(
            [&]
            {
                together();
                unit->applyPatch(played, Q51AudioUnit::PatchOrigin::panel);
            });
        std::thread mirror(
            [&]
            {
                together();
                unit->followSharedPatch(followed);
            });
        host.join();
        panel.join();
        mirror.join();
        if (patchFields(unit->engine()) != patchFields(unit->currentPatch()))
        {
            // Only the first mismatching round is described; later ones are just counted.
            if (mismatches++ == 0)
                first = "round " + std::to_string(round) + ": unit holds " + unit->currentPatch().name;
        }
    }
    EXPECT_EQ(mismatches, 0) << first;
}
