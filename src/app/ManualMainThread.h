#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "app/MainThread.h"

namespace q51
{

// A main thread that tests drive by hand: posted tasks wait until runPending(); timers fire and
// the clock moves only in advance(). The thread that calls these is "the main thread".
// post() is safe from any thread (cloud workers post their results here).
class ManualMainThread final : public MainThread
{
public:
    ManualMainThread();
    ~ManualMainThread() override;

    void post(Task task) override;
    std::unique_ptr<RepeatingTimer> startTimer(std::chrono::milliseconds interval, Task tick) override;
    double now() const override { return 1000.0 + static_cast<double>(nowMicros_) * 1e-6; }

    // Runs queued tasks, including those they post, until the queue is empty; returns how many ran.
    int runPending();

    // Moves the clock forward, firing each timer at its deadlines in time order and running the
    // tasks posted meanwhile after each firing.
    void advance(std::chrono::milliseconds span);
    void advanceSeconds(double seconds);

    // Waits (really) until at least one task is queued or `timeout` passes; true when one is.
    bool waitForTask(std::chrono::milliseconds timeout);

    // Runs posted tasks until `done()` holds or `timeout` passes; true when it holds.
    template <class Predicate> bool runUntil(Predicate done, std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        runPending();
        while (!done())
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !waitForTask(left)) return done();
            runPending();
        }
        return true;
    }

    std::size_t pendingCount() const;
    std::size_t timerCount() const;

private:
    struct Timers;
    class Handle;

    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Task> tasks_;
    std::int64_t nowMicros_ = 0; // now() starts at 1000 s, so a zero time never looks recent
    std::shared_ptr<Timers> timers_;
};

} // namespace q51
