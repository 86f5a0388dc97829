/*
 * A host thread keeps applying patches to one unit while, in each of five rounds, a view
 * controller is built over it, embeds the panel, runs the posts that have built up and is
 * destroyed. The test checks that these posts reach the main thread and that this runs to its end.
 */
#include "app/Q51AUViewController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ControllerFixture.h"
#include "unit/Q51AudioUnit.h"

namespace q51::test
{
namespace
{

// A host thread applies patches all the while the panel is embedded, used and torn down.
TEST_F(ControllerTest, PatchesAppliedDuringTearDownReachNothing)
{
    auto unit = Q51AudioUnit::create();
    std::atomic<bool> stop{false};
    std::atomic<int> applied{0};
    std::thread host(
        [&]
        {
            Patch p;
            for (int i = 0; !stop.load(); ++i)
            {
                p.vcfFreq = (i % 100) / 100.0;
                unit->applyPatch(p);
                applied.fetch_add(1);
            }
        });

    for (int round = 0; round < 5; ++round)
    {
        auto thread = std::make_unique<ManualMainThread>();
        auto* main = thread.get();
        auto vc = std::make_unique<Q51AUViewController>(std::move(thread), true, *shared, *standard);
        vc->adopt(unit, false);
        vc->viewDidLoad();
        ASSERT_NE(vc->controller(), nullptr);
        const int before = applied.load();
        // Waits until at least 20 more patches were applied after embedding, so posts are queued
        // before runPending.
        while (applied.load() < before + 20)
            std::this_thread::yield();
        EXPECT_GT(main->runPending(), 0);
        // Destroyed while the host thread is still applying patches to the same unit.
        vc.reset();
    }
    stop = true;
    host.join();
}

} // namespace
} // namespace q51::test
