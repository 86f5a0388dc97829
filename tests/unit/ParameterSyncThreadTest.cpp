#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "unit/ParameterSyncThread.h"

using namespace std::chrono_literals;

namespace q51
{
namespace
{
// Polls `done` until it holds, for at most five seconds.
template <class Predicate> bool eventually(Predicate done)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

struct SyncRig
{
    std::shared_ptr<PendingParameters> pending = std::make_shared<PendingParameters>();
    std::atomic<std::uint64_t> stored{0}; // the addresses each sync took, or'ed together
    std::unique_ptr<ParameterSyncThread> thread;

    explicit SyncRig(std::chrono::milliseconds interval)
        : thread(std::make_unique<ParameterSyncThread>(
              pending, interval, [this] { stored |= pending->take(); }, "q51.test.sync"))
    {
    }
};
} // namespace

TEST(ParameterSyncThreadTest, SleepsUntilAPostAndAfterEachSync)
{
    SyncRig rig(1ms);
    ASSERT_TRUE(eventually([&] { return rig.thread->asleep(); }));
    EXPECT_EQ(rig.thread->rounds(), 0u); // nothing posted, nothing run

    rig.pending->post(5, 0.25f);
    ASSERT_TRUE(eventually([&] { return rig.thread->rounds() == 1 && rig.thread->asleep(); }));
    EXPECT_EQ(rig.stored.load(), 1u << 5);

    // Asleep again with nothing waiting: it waits on the next post, it does not tick.
    EXPECT_FALSE(rig.pending->anyWaiting());
    rig.pending->post(9, 0.5f);
    ASSERT_TRUE(eventually([&] { return rig.thread->rounds() == 2 && rig.thread->asleep(); }));
    EXPECT_EQ(rig.stored.load(), (1u << 5) | (1u << 9));
}

TEST(ParameterSyncThreadTest, PostsDuringTheRestAreStoredInOneSync)
{
    // A long rest: posts that arrive while it runs wait for the one sync after it.
    SyncRig rig(1s);
    rig.pending->post(1, 0.1f);
    ASSERT_TRUE(eventually([&] { return rig.thread->rounds() == 1; }));
    ASSERT_FALSE(rig.thread->asleep()); // resting, not waiting
    rig.pending->post(2, 0.2f);
    rig.pending->post(3, 0.3f);
    ASSERT_TRUE(eventually([&] { return rig.thread->asleep(); }));
    EXPECT_EQ(rig.thread->rounds(), 2u);
    EXPECT_EQ(rig.stored.load(), 0b1110u);
}

TEST(ParameterSyncThreadTest, StopsPromptlyWhetherAsleepOrResting)
{
    {
        SyncRig asleep(1ms);
        ASSERT_TRUE(eventually([&] { return asleep.thread->asleep(); }));
        asleep.thread.reset(); // returns: the wait was interrupted
    }
    SyncRig resting(std::chrono::hours(1));
    resting.pending->post(0, 1.0f);
    ASSERT_TRUE(eventually([&] { return resting.thread->rounds() == 1; }));
    resting.thread.reset(); // returns long before the hour: the rest was cut short
    SUCCEED();
}

} // namespace q51
