/*
 * Eight threads wait on a shared start flag and then read the constant tables at the same moment,
 * each thread checking the sizes and lookups of two of them. The threads choose their tables by t
 * % 4, so each pair of checks runs in two threads at once. Each thread that sees the sizes it
 * expects adds one to a counter, and the test passes only when all eight have done so.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/FactoryPatches.h"
#include "core/PanelSections.h"
#include "core/ParamTable.h"
#include "core/ScaleType.h"

namespace q51
{
namespace
{

// Many threads touch every constant table for the first time together; each must see it whole.
TEST(CoreTablesThreads, FirstTouchFromManyThreadsSeesCompleteTables)
{
    // The flag is raised only after every thread exists, so the first reads of the tables overlap
    // as closely as possible.
    std::atomic<bool> go{false};
    std::atomic<int> complete{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Each thread spins here, yielding, until the main thread stores true.
                while (!go.load())
                    std::this_thread::yield();
                bool ok = true;
                switch (t % 4)
                {
                case 0:
                    ok = ParamTable::byCC().size() == 30 && ParamTable::def(35).has_value();
                    break;
                case 1:
                    ok =
                        factoryPatches().patches.size() == 18 && factoryPatchesInCategory("KEYS").size() == 4;
                    break;
                case 2:
                    ok = ScaleType::all().size() == 13 && ParamTable::byAddress().size() == 36;
                    break;
                default:
                    ok = panelSections().size() == 9 && factoryPatches().categories.size() == 18;
                    break;
                }
                if (ok) complete.fetch_add(1);
            });
    go.store(true);
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(complete.load(), 8);
}

} // namespace
} // namespace q51
