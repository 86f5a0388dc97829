/*
 * Tests ManualMainThread, a task queue and timer clock that move only when a test calls
 * runPending, advance or runUntil. Posted tasks, repeating timers and posts from another thread
 * are checked for order, timing and stopping.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/ManualMainThread.h"

namespace q51
{
namespace
{
using namespace std::chrono_literals;

TEST(ManualMainThread, PostedTasksWaitForRunPendingAndRunInOrder)
{
    ManualMainThread main;
    std::vector<int> order;
    main.post(
        [&]
        {
            order.push_back(1);
            main.post([&] { order.push_back(3); });
        });
    main.post([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    // A task posted while runPending works runs in the same call, after the tasks already queued,
    // so the count is 3.
    EXPECT_EQ(main.runPending(), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(ManualMainThread, TimersFireAtTheirDeadlinesAsTheClockMoves)
{
    ManualMainThread main;
    const double start = main.now();
    std::vector<double> fast, slow;
    auto a = main.startTimer(50ms, [&] { fast.push_back(main.now() - start); });
    auto b = main.startTimer(120ms, [&] { slow.push_back(main.now() - start); });
    // now() is in seconds. Over 260 ms the 50 ms timer fires at 50, 100, 150, 200 and 250 ms, and
    // the 120 ms timer at 120 and 240 ms.
    main.advance(260ms);
    ASSERT_EQ(fast.size(), 5u);
    EXPECT_NEAR(fast[0], 0.05, 1e-9);
    EXPECT_NEAR(fast[4], 0.25, 1e-9);
    ASSERT_EQ(slow.size(), 2u);
    EXPECT_NEAR(slow[1], 0.24, 1e-9);
    EXPECT_NEAR(main.now() - start, 0.26, 1e-9);
}

TEST(ManualMainThread, DroppedTimerStopsEvenFromItsOwnTick)
{
    ManualMainThread main;
    int ticks = 0;
    std::unique_ptr<RepeatingTimer> timer;
    timer = main.startTimer(10ms,
                            [&]
                            {
                                // The timer's own unique_ptr may be reset inside its tick; no
                                // later tick arrives, and the timer list empties.
                                if (++ticks == 3) timer.reset();
                            });
    main.advance(100ms);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(main.timerCount(), 0u);
}

TEST(ManualMainThread, TasksPostedFromAnotherThreadArriveThroughRunUntil)
{
    ManualMainThread main;
    bool done = false;
    std::thread worker([&] { main.post([&] { done = true; }); });
    // A true result means the predicate held before 5 s passed; the worker's post is picked up
    // while runUntil waits.
    EXPECT_TRUE(main.runUntil([&] { return done; }, 5s));
    worker.join();
}

} // namespace
} // namespace q51
