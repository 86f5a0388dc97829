// Every instance of the instrument plays one shared current sound, as the README and the field
// manual tell a player with two tracks: a panel's edit retunes every open instance, a new
// instance without a preset starts on that sound, a project saved afterwards stores it in every
// track, and a project opened later plays it on every track again once the instances follow it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "TestHome.h"
#include "app/ManualMainThread.h"
#include "app/SynthController.h"
#include "core/LenientDecoding.h"
#include "platform/WorkerPool.h"
#include "unit/Q51AudioUnit.h"

namespace q51
{
namespace
{
using namespace std::chrono_literals;

// The sound a host would store for the instance in its project.
std::optional<Patch> savedInProject(const Q51AudioUnit& unit)
{
    const auto state = unit.fullState();
    const auto entry = state.find(std::string(Q51AudioUnit::stateKey));
    if (entry == state.end() || entry->second.bytes() == nullptr) return std::nullopt;
    const auto& bytes = *entry->second.bytes();
    return decodePatchLeniently(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A track of a project: an instance the host restores with a sound of its own, then prepares.
std::shared_ptr<Q51AudioUnit> track(const std::string& sound, double cutoff)
{
    auto unit = Q51AudioUnit::create();
    Patch own;
    own.name = sound;
    own.vcfFreq = cutoff;
    auto state = unit->fullState();
    const auto json = *own.encode();
    state.insert_or_assign(std::string(Q51AudioUnit::stateKey), host::Bytes(json.begin(), json.end()));
    unit->setFullState(state);
    EXPECT_FALSE(unit->allocateRenderResources());
    return unit;
}

// Waits (a bounded while: the instances check at least once a second) until `done` holds.
bool within(std::chrono::milliseconds limit, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(SharedSound, EveryInstanceFollowsTheSoundAnyPanelEdits)
{
    test::TestHome home;
    ManualMainThread main;
    WorkerPool workers(2);

    // Two tracks with two sounds: while no panel has stored a sound, each keeps its own (past the
    // first check of each instance, a second after it was prepared).
    auto bass = track("BASS TRACK", 0.2);
    auto pad = track("PAD TRACK", 0.8);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(bass->currentPatch().name, "BASS TRACK");
    EXPECT_EQ(pad->currentPatch().name, "PAD TRACK");

    // The panel of the bass track edits its sound: both tracks now play the edited sound.
    {
        SynthController panel(bass->sharedEngine(), true, controllerServices(main, workers));
        panel.setPatch(bass->currentPatch()); // as the panel's embedding does
        panel.setParam("vcfRes", 0.61);
        panel.flushWrites();
        const Patch edited = panel.patch();
        ASSERT_EQ(edited.name, "BASS TRACK");
        EXPECT_TRUE(
            within(5s, [&] { return pad->currentPatch() == edited && bass->currentPatch() == edited; }))
            << "the pad track plays " << pad->currentPatch().name;
        EXPECT_FLOAT_EQ(pad->engine().params.vcfRes.load(), 0.61f);

        // A new instance without a preset starts on it.
        const auto added = Q51AudioUnit::create();
        EXPECT_EQ(added->currentPatch(), edited);

        // A project saved now stores that sound in every track.
        EXPECT_EQ(savedInProject(*bass), edited);
        EXPECT_EQ(savedInProject(*pad), edited);
        EXPECT_EQ(savedInProject(*added), edited);
    }
    bass->deallocateRenderResources();
    pad->deallocateRenderResources();

    // A project saved before the edit, with its two sounds, opened again: each track starts on
    // its own sound and then, at its first check, takes the shared one.
    const Patch shared = bass->currentPatch();
    auto reopenedBass = track("BASS TRACK", 0.2);
    auto reopenedPad = track("PAD TRACK", 0.8);
    EXPECT_EQ(reopenedPad->currentPatch().name, "PAD TRACK");
    EXPECT_TRUE(within(5s, [&] { return reopenedPad->currentPatch() == shared; }));
    EXPECT_TRUE(within(5s, [&] { return reopenedBass->currentPatch() == shared; }));
    reopenedBass->deallocateRenderResources();
    reopenedPad->deallocateRenderResources();
}

} // namespace
} // namespace q51
