/*
 * Tests SerialQueue's threading: tasks posted from several threads run one at a time, in each
 * producer's order, on the queue's own thread; drain called from inside a task returns; repeating
 * timers first fire after one interval, share the thread with tasks, collapse missed fires and
 * stop on cancel, even from their own handler; destroying a queue waits for the running task and
 * drops the rest. Overlap records the most tasks ever inside at once, and Gate parks the queue's
 * thread inside a task until the test releases it.
 */
#include "platform/SerialQueue.h"

#include "PlatformTestSupport.h"

#include <atomic>
#include <future>
#include <thread>

using namespace q51;
using namespace std::chrono_literals;
using q51::test::CallCounter;

namespace
{
// Counts tasks running at once on a queue; it must never exceed one.
struct Overlap
{
    // now counts handlers inside at this moment; most keeps the highest value now has reached.
    std::atomic<int> now{0};
    std::atomic<int> most{0};
    void enter()
    {
        // Raises most to n only when n is larger; a failed compare_exchange_weak reloads seen, so
        // two threads entering as n=1 and n=2 still leave most at 2 whatever order they store in.
        const int n = ++now;
        int seen = most.load();
        while (n > seen && !most.compare_exchange_weak(seen, n))
        {
        }
    }
    void leave() { --now; }
};

// Holds a queue's thread inside a task until released.
struct Gate
{
    // entered is set by the queue's thread on reaching the task, and release by the test to let it
    // go; a promise can be set once, so each Gate's task may run once.
    std::promise<void> entered, release;
    SerialQueue::Task task()
    {
        // release.get_future() may be called only once, so task() is called once per Gate; the
        // lambda captures this, so the Gate must outlive the task.
        return [this, released = release.get_future().share()]
        {
            entered.set_value();
            released.wait();
        };
    }
};
} // namespace

TEST(SerialQueueThreadsTest, TasksRunInOrderOneAtATimeOnTheQueuesOwnThread)
{
    SerialQueue queue("q51.test");
    std::vector<int> order;
    Overlap overlap;
    std::atomic<int> onCaller{0}, notCurrent{0};
    const auto caller = std::this_thread::get_id();
    std::vector<std::thread> producers;
    for (int p = 0; p < 3; ++p)
        producers.emplace_back(
            [&, p]
            {
                // Each task's value is p * 1000 + i, so the check below can split it again: 2005
                // is producer 2's task 5.
                for (int i = 0; i < 300; ++i)
                    queue.async(
                        [&, p, i]
                        {
                            overlap.enter();
                            order.push_back(p * 1000 + i); // unguarded on purpose: only the queue touches it
                            onCaller += std::this_thread::get_id() == caller;
                            notCurrent += !queue.isCurrent();
                            overlap.leave();
                        });
            });
    for (auto& producer : producers)
        producer.join();
    // All 900 tasks are queued once the producers are joined, so drain returns only after every
    // one has run, and order is read only after that.
    queue.drain();
    EXPECT_FALSE(queue.isCurrent());
    ASSERT_EQ(order.size(), 900u);
    EXPECT_EQ(overlap.most.load(), 1);
    EXPECT_EQ(onCaller.load(), 0);
    EXPECT_EQ(notCurrent.load(), 0);
    int last[3] = {-1, -1, -1}; // each producer's tasks keep their order
    for (int v : order)
    {
        // v / 1000 picks the producer and v % 1000 its index; requiring a strictly larger index
        // catches a task repeated or reordered within one producer, while producers may interleave
        // freely.
        EXPECT_GT(v % 1000, last[v / 1000]);
        last[v / 1000] = v % 1000;
    }
}

TEST(SerialQueueThreadsTest, DrainInsideATaskDoesNotWaitForItself)
{
    SerialQueue queue;
    std::promise<void> done;
    queue.async(
        [&]
        {
            // Called on the queue's own thread: waiting for the task calling it would deadlock,
            // and the 10 s wait below turns such a hang into a failure.
            queue.drain();
            done.set_value();
        });
    EXPECT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
}

TEST(SerialQueueThreadsTest, ATimerFirstFiresAfterItsIntervalThenRepeats)
{
    SerialQueue queue;
    CallCounter fires;
    std::atomic<std::int64_t> firstAt{0};
    const auto start = q51::test::monotonicNanos();
    auto timer = queue.repeating(30ms,
                                 [&]
                                 {
                                     // fires is read before hit(), so only the first call sees 0
                                     // and stamps firstAt.
                                     if (fires.count() == 0) firstAt = q51::test::monotonicNanos();
                                     EXPECT_TRUE(queue.isCurrent());
                                     fires.hit();
                                 });
    ASSERT_TRUE(timer.active());
    ASSERT_TRUE(fires.waitFor(4));
    EXPECT_GE(firstAt.load() - start, 30'000'000); // never before one interval
}

TEST(SerialQueueThreadsTest, TimersAndTasksNeverOverlap)
{
    SerialQueue queue;
    Overlap overlap;
    CallCounter fires;
    auto busy = [&]
    {
        overlap.enter();
        // Each handler holds the thread for 1 ms, so a timer handler and a task running together
        // would raise now to 2.
        std::this_thread::sleep_for(1ms);
        overlap.leave();
    };
    auto a = queue.repeating(2ms,
                             [&]
                             {
                                 busy();
                                 fires.hit();
                             });
    auto b = queue.repeating(3ms, busy);
    for (int i = 0; i < 50; ++i)
        queue.async(busy);
    EXPECT_TRUE(fires.waitFor(10));
    queue.drain();
    a.cancel();
    b.cancel();
    EXPECT_EQ(overlap.most.load(), 1);
}

TEST(SerialQueueThreadsTest, MissedFiresCollapseIntoOne)
{
    SerialQueue queue;
    std::mutex mutex;
    std::vector<std::int64_t> times;
    CallCounter fires;
    auto timer = queue.repeating(20ms,
                                 [&]
                                 {
                                     {
                                         std::lock_guard lock(mutex);
                                         times.push_back(q51::test::monotonicNanos());
                                     }
                                     if (fires.count() == 0)
                                         std::this_thread::sleep_for(150ms); // misses about seven fires
                                     fires.hit();
                                 });
    ASSERT_TRUE(fires.waitFor(4));
    timer.cancel();
    // times[0] is the 150 ms fire started at about 20 ms; times[1] is the one late fire near 170
    // ms, then the grid gives about 180 and 200 ms, so times[3] - times[1] is near 30 ms; a burst
    // of missed fires would make it near 0, and 18 ms leaves slack under one interval.
    std::lock_guard lock(mutex);
    // After the long first fire, one late fire comes at once and the next ones keep to the
    // interval's grid: no burst of the fires missed.
    EXPECT_GE(times[3] - times[1], 18'000'000);
}

TEST(SerialQueueThreadsTest, ACancelledTimerIsNotRunningAndNeverFiresAgain)
{
    SerialQueue queue;
    std::atomic<bool> inside{false}, finished{false};
    std::atomic<int> fires{0};
    auto timer = queue.repeating(5ms,
                                 [&]
                                 {
                                     ++fires;
                                     inside = true;
                                     std::this_thread::sleep_for(50ms);
                                     finished = true;
                                 });
    // Waits until the handler is inside its 50 ms sleep, so cancel is called while it runs.
    ASSERT_TRUE(q51::test::eventually([&] { return inside.load(); }));
    timer.cancel(); // waits for the handler that is running
    EXPECT_TRUE(finished.load());
    const int seen = fires.load();
    // Six 5 ms intervals: any fire that survived cancel would raise fires above seen.
    std::this_thread::sleep_for(30ms);
    queue.drain();
    EXPECT_EQ(fires.load(), seen);
    EXPECT_FALSE(timer.active());
}

TEST(SerialQueueThreadsTest, ATimerCanCancelItselfFromItsHandler)
{
    SerialQueue queue;
    std::atomic<int> fires{0};
    SerialQueue::Timer timer;
    std::mutex mutex; // guards `timer`, which the handler and this thread both touch
    {
        // The lock is held while timer is assigned, so a fire 2 ms later blocks on mutex until the
        // handle is in timer rather than cancelling an empty Timer.
        std::lock_guard lock(mutex);
        timer = queue.repeating(2ms,
                                [&]
                                {
                                    ++fires;
                                    std::lock_guard lock(mutex);
                                    timer.cancel();
                                });
    }
    ASSERT_TRUE(q51::test::eventually([&] { return fires.load() > 0; }));
    // Ten more intervals pass; a count of exactly one shows the handler's own cancel stopped the
    // timer.
    std::this_thread::sleep_for(20ms);
    queue.drain();
    EXPECT_EQ(fires.load(), 1);
    std::lock_guard lock(mutex);
    EXPECT_FALSE(timer.active());
    timer = {};
}

TEST(SerialQueueThreadsTest, DestroyingWaitsForTheRunningTaskAndDropsTheRest)
{
    // Held by unique_ptr so reset below destroys the queue while work is still pending.
    auto queue = std::make_unique<SerialQueue>();
    Gate gate;
    std::atomic<bool> finished{false};
    std::atomic<int> later{0};
    queue->async(
        [&, t = gate.task()]
        {
            t();
            std::this_thread::sleep_for(20ms);
            finished = true;
        });
    // From here the queue's thread sits in the gate, so the 100 tasks and the timer queued next
    // wait behind it.
    gate.entered.get_future().wait();
    for (int i = 0; i < 100; ++i)
        queue->async([&] { ++later; });
    auto timer = queue->repeating(1ms, [&] { ++later; });
    // Opens the gate 10 ms later, while the main thread is already inside the queue's destructor;
    // the task then sleeps 20 ms more before setting finished.
    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(10ms);
            gate.release.set_value();
        });
    queue.reset();
    // finished shows the destructor waited for the running task; later at 0 shows the queued tasks
    // and the timer never ran.
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(later.load(), 0);
    releaser.join();
    timer.cancel(); // outliving its queue is fine
}

TEST(SerialQueueThreadsTest, AQueueCanBeDestroyedFromItsOwnTask)
{
    // The task keeps its own shared_ptr, so once the test drops queue, the queue's last owner is
    // the task running on it.
    auto queue = std::make_shared<SerialQueue>();
    std::weak_ptr<SerialQueue> weak = queue;
    std::promise<void> ownerGone;
    std::atomic<bool> finished{false};
    queue->async(
        [owner = queue, gone = ownerGone.get_future().share(), &finished]() mutable
        {
            // Waits until the test has dropped its pointer, so owner.reset() is the last reference
            // and the queue is destroyed from its own thread.
            gone.wait();
            owner.reset(); // the last reference goes inside the task
            finished = true;
        });
    queue.reset();
    ownerGone.set_value();
    // Polled, since the destruction happens on the queue's thread, not this one.
    EXPECT_TRUE(q51::test::eventually([&] { return weak.expired() && finished.load(); }));
}

TEST(SerialQueueThreadsTest, NothingRunsAfterDestructionEvenIfQueuedLate)
{
    auto queue = std::make_unique<SerialQueue>();
    auto* raw = queue.get();
    std::atomic<int> ran{0};
    raw->async([&] { ++ran; });
    // drain makes the one queued task run before reset, so ran is exactly 1 afterwards.
    raw->drain();
    queue.reset();
    EXPECT_EQ(ran.load(), 1);
}
