#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace q51
{

// A timer on the main thread; destroying the handle stops it (no tick runs after).
class RepeatingTimer
{
public:
    virtual ~RepeatingTimer() = default;
};

// The panel's main thread as app code sees it: a task queue, repeating timers and a clock, so
// that src/app never includes JUCE. The plugin backs it with the message thread; tests use
// ManualMainThread and drive it by hand.
// post() may be called from any thread; everything else only on the main thread.
class MainThread
{
public:
    using Task = std::function<void()>;

    virtual ~MainThread() = default;

    // Runs `task` later on the main thread, in posting order.
    virtual void post(Task task) = 0;

    // Calls `tick` on the main thread every `interval` until the handle is destroyed. A tick may
    // destroy its own handle; the tick itself lives until it returns.
    [[nodiscard]] virtual std::unique_ptr<RepeatingTimer> startTimer(std::chrono::milliseconds interval,
                                                                     Task tick) = 0;

    // Calls `task` once on the main thread after `delay`, unless the handle goes first; the timer
    // stops before the task runs, so nothing ticks after it.
    [[nodiscard]] std::unique_ptr<RepeatingTimer> startOneShot(std::chrono::milliseconds delay, Task task);

    // Monotonic time in seconds: note lengths and tap tempo are measured with it.
    virtual double now() const = 0;
};

} // namespace q51
