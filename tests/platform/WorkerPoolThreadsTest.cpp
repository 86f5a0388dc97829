/*
 * Checks WorkerPool under real threads. Tasks must run on worker threads and never on the caller.
 * Two tasks must be able to run at once. The default size must be between 1 and 4. Destruction
 * must wait for the running task and drop the queued ones, and a pool must be releasable from
 * inside one of its own tasks. drain() is the point where the caller waits for the queue to
 * finish.
 */
#include "platform/WorkerPool.h"

#include "PlatformTestSupport.h"

#include <atomic>
#include <future>
#include <latch>
#include <thread>

using namespace q51;
using namespace std::chrono_literals;

TEST(WorkerPoolThreadsTest, RunsEveryTaskOffTheCallersThread)
{
    WorkerPool pool(3);
    std::atomic<int> ran{0}, onCaller{0};
    const auto caller = std::this_thread::get_id();
    for (int i = 0; i < 1000; ++i)
        pool.async(
            [&]
            {
                // Adds one for each task that ran on the test's own thread, which must stay zero.
                onCaller += std::this_thread::get_id() == caller;
                ++ran;
            });
    pool.drain();
    EXPECT_EQ(ran.load(), 1000);
    EXPECT_EQ(onCaller.load(), 0);
}

TEST(WorkerPoolThreadsTest, TasksRunSideBySide)
{
    WorkerPool pool(2);
    std::latch both(2); // each task waits for the other: only possible on two threads
    std::atomic<int> done{0};
    for (int i = 0; i < 2; ++i)
        pool.async(
            [&]
            {
                both.arrive_and_wait();
                ++done;
            });
    pool.drain();
    EXPECT_EQ(done.load(), 2);
}

TEST(WorkerPoolThreadsTest, DefaultSizeIsSmall)
{
    EXPECT_GE(WorkerPool::defaultThreadCount(), 1u);
    EXPECT_LE(WorkerPool::defaultThreadCount(), 4u);
}

TEST(WorkerPoolThreadsTest, DestroyingWaitsForRunningTasksAndDropsTheRest)
{
    // With a single worker, the first task keeps the other 100 queued for its 50 ms sleep.
    auto pool = std::make_unique<WorkerPool>(1);
    std::promise<void> entered;
    std::atomic<bool> finished{false};
    std::atomic<int> later{0};
    pool->async(
        [&]
        {
            entered.set_value();
            std::this_thread::sleep_for(50ms);
            finished = true;
        });
    for (int i = 0; i < 100; ++i)
        pool->async([&] { ++later; });
    // Waiting until the first task has entered makes sure it is running, not merely queued, when
    // the pool is destroyed, so only the later 100 can be dropped.
    entered.get_future().wait();
    pool.reset();
    // reset() must block until the running task finishes, and none of the queued tasks may start.
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(later.load(), 0);
}

TEST(WorkerPoolThreadsTest, APoolCanBeDestroyedFromItsOwnTask)
{
    // The task captures a second owning reference. Once pool.reset() runs, that capture is the
    // last one, so the destructor runs on a worker thread inside the task.
    auto pool = std::make_shared<WorkerPool>(2);
    std::weak_ptr<WorkerPool> weak = pool;
    std::promise<void> ownerGone;
    std::atomic<bool> finished{false};
    pool->async(
        [owner = pool, gone = ownerGone.get_future().share(), &finished]() mutable
        {
            owner->drain(); // returns at once on a worker
            // Blocks until the test thread has dropped its own reference, so owner.reset() below
            // really releases the last one.
            gone.wait();
            owner.reset(); // the last reference goes inside the task
            finished = true;
        });
    pool.reset();
    ownerGone.set_value();
    // Polls because the task finishes on a worker at an unknown time after set_value.
    EXPECT_TRUE(q51::test::eventually([&] { return weak.expired() && finished.load(); }));
}
