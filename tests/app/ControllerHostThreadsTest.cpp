// The panel's controller on the main thread while the host prepares the unit on its own thread
// at changing sample rates: the controller's start-up and note handling read the engine's rate.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ControllerFixture.h"
#include "unit/Q51AudioUnit.h"

namespace q51
{
namespace
{
using test::ControllerTest;

TEST_F(ControllerTest, ThePanelStartsAndPlaysWhileTheHostPreparesAtNewRates)
{
    auto unit = Q51AudioUnit::create();
    ASSERT_NE(unit, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> prepared{0};
    std::thread host(
        [&]
        {
            constexpr double rates[] = {44100.0, 96000.0, 48000.0};
            for (int i = 0; !stop; ++i)
            {
                unit->deallocateRenderResources();
                unit->outputBus().setFormat({rates[i % 3], 2});
                EXPECT_FALSE(unit->allocateRenderResources());
                ++prepared;
            }
        });

    float seen = 0.0f;
    for (int round = 0; round < 6 || prepared < 3; ++round)
    {
        SynthController panel(unit->sharedEngine(), true, services());
        for (int note = 60; note < 64; ++note)
        {
            panel.noteOn(note, 0.8f);
            panel.noteOff(note);
        }
        seen = unit->engine().sampleRate();
        EXPECT_TRUE(seen == 44100.0f || seen == 96000.0f || seen == 48000.0f) << seen;
        main.runPending();
    }
    stop = true;
    host.join();
    unit->deallocateRenderResources();
    EXPECT_GT(prepared, 0);
}

} // namespace
} // namespace q51
