#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// A serial queue: tasks run one after another, in the order queued, on a thread of the queue's
// own; repeating timers fire on the same thread, in between tasks.
// Threads: every member may be called from any thread. Destroying the queue drops the tasks not
// yet started and waits for the one running, unless it is destroyed on its own thread (from
// inside a task), in which case the running task simply finishes and the thread ends.
namespace q51
{
class SerialQueue
{
    struct State;

public:
    using Task = std::function<void()>;

    explicit SerialQueue(std::string label = "q51.queue"); // label: the thread's name (15 chars)
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(Task task);

    // Blocks until every task queued before the call has run. Returns at once on the queue's
    // own thread (it would wait for itself) and after the queue is stopped.
    void drain();

    bool isCurrent() const; // true on the queue's own thread

    // A repeating timer on this queue; it stops when the Timer is dropped or cancelled.
    class Timer
    {
    public:
        Timer() = default;
        ~Timer() { cancel(); }
        Timer(Timer&& other) noexcept;
        Timer& operator=(Timer&& other) noexcept;
        Timer(const Timer&) = delete;
        Timer& operator=(const Timer&) = delete;

        bool active() const { return id_ != 0; }
        // After cancel returns the handler is not running and won't run again; called on the
        // queue's own thread (from the handler too) it only stops further firings.
        void cancel();

    private:
        friend class SerialQueue;
        Timer(std::shared_ptr<State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
        std::shared_ptr<State> state_;
        std::uint64_t id_ = 0;
    };

    // First fire one `interval` from now, then every `interval` after the previous deadline;
    // fires missed while the queue was busy collapse into one.
    [[nodiscard]] Timer repeating(std::chrono::nanoseconds interval, Task handler);

private:
    std::shared_ptr<State> state_;
    std::thread thread_;
};
} // namespace q51
