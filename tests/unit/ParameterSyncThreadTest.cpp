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
    EXPECT_EQ(rig.thread->wakes(), 0u) << "asleep means no ticks";

    rig.pending->post(5, 0.25f);
    ASSERT_TRUE(eventually([&] { return rig.thread->rounds() == 1 && rig.thread->asleep(); }));
    EXPECT_EQ(rig.stored.load(), 1u << 5);
    // The post woke it and the rest ended: nothing else did, however long the test polled.
    EXPECT_EQ(rig.thread->wakes(), 2u);

    // Asleep again with nothing waiting: it waits on the next post, it does not tick.
    EXPECT_FALSE(rig.pending->anyWaiting());
    rig.pending->post(9, 0.5f);
    ASSERT_TRUE(eventually([&] { return rig.thread->rounds() == 2 && rig.thread->asleep(); }));
    EXPECT_EQ(rig.stored.load(), (1u << 5) | (1u << 9));
    EXPECT_EQ(rig.thread->wakes(), 4u);
}

TEST(ParameterSyncThreadTest, PostsDuringTheRestAreStoredInOneSync)
{
    // A long rest: posts that arrive while it runs wait for the one sync after it.
    SyncRig rig(1s);
    ASSERT_TRUE(eventually([&] { return rig.thread->asleep(); }));
    rig.pending->post(1, 0.1f);
    ASSERT_TRUE(eventually([&] { return rig.thread->rounds() == 1; }));
    ASSERT_FALSE(rig.thread->asleep()); // resting, not waiting
    rig.pending->post(2, 0.2f);
    rig.pending->post(3, 0.3f);
    ASSERT_TRUE(eventually([&] { return rig.thread->asleep(); }));
    EXPECT_EQ(rig.thread->rounds(), 2u);
    EXPECT_EQ(rig.stored.load(), 0b1110u);
    // Woken by the first post and at the end of each rest: the posts during a rest woke nothing.
    EXPECT_EQ(rig.thread->wakes(), 3u);
}

TEST(ParameterSyncThreadTest, AStopEndsTheSleepOrTheRestWithoutAnotherSync)
{
    // An hour's rest: the thread ends within the test's time limit only if the stop cuts it short.
    for (const bool resting : {false, true})
    {
        SCOPED_TRACE(resting ? "resting" : "asleep");
        SyncRig rig(resting ? std::chrono::milliseconds(std::chrono::hours(1)) : 1ms);
        if (resting)
        {
            rig.pending->post(0, 1.0f);
            ASSERT_TRUE(eventually([&] { return rig.thread->rounds() == 1; }));
            rig.pending->post(1, 1.0f); // waits for the end of the rest, which the stop cancels
        }
        ASSERT_TRUE(eventually([&] { return resting || rig.thread->asleep(); }));
        const auto stored = rig.stored.load();
        rig.thread.reset();
        EXPECT_EQ(rig.stored.load(), stored) << "no sync ran after the stop";
    }
}

} // namespace q51
