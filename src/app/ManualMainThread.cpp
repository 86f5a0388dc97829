/*
 * A hand-driven main thread for tests. It has a mutex-guarded task queue that any thread may post
 * to, and a timer table keyed by increasing ids on a simulated microsecond clock. Timer handles
 * hold only a weak pointer to the table, so destroying a handle after the thread is gone does
 * nothing. advanceSeconds fires due timers in deadline order and drains the queue after each
 * firing.
 */
#include "app/ManualMainThread.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace q51
{

struct ManualMainThread::Timers
{
    struct Entry
    {
        // Interval and deadline are both in microseconds on the simulated clock.
        std::int64_t interval;
        std::int64_t deadline;
        // The tick is shared so a copy can keep it alive while it runs, even if its own handle
        // erases the entry.
        std::shared_ptr<Task> tick;
    };
    std::map<std::uint64_t, Entry> entries;
    // Ids only increase, so iterating the map visits timers in the order they were started.
    std::uint64_t lastId = 0;
};

class ManualMainThread::Handle final : public RepeatingTimer
{
public:
    Handle(std::weak_ptr<Timers> timers, std::uint64_t id) : timers_(std::move(timers)), id_(id) {}
    ~Handle() override
    {
        // Erasing the entry stops the timer; when the table is already gone, nothing happens.
        if (auto timers = timers_.lock()) timers->entries.erase(id_);
    }

private:
    std::weak_ptr<Timers> timers_;
    std::uint64_t id_;
};

ManualMainThread::ManualMainThread() : timers_(std::make_shared<Timers>()) {}

ManualMainThread::~ManualMainThread() = default;

void ManualMainThread::post(Task task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    // Notifies after the lock is released, which wakes waitForTask.
    posted_.notify_all();
}

std::unique_ptr<RepeatingTimer> ManualMainThread::startTimer(std::chrono::milliseconds interval, Task tick)
{
    // Intervals below 1 ms are raised to 1 ms so a timer cannot fire endlessly at one instant; the
    // first deadline is one interval from now.
    const std::int64_t micros = std::max<std::int64_t>(interval.count(), 1) * 1000;
    const auto id = ++timers_->lastId;
    timers_->entries[id] = {micros, nowMicros_ + micros, std::make_shared<Task>(std::move(tick))};
    return std::make_unique<Handle>(timers_, id);
}

int ManualMainThread::runPending()
{
    int ran = 0;
    for (;;)
    {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty()) return ran;
            // The task runs outside the lock so it can post further tasks, which this same loop
            // then runs.
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        ++ran;
    }
}

void ManualMainThread::advance(std::chrono::milliseconds span)
{
    advanceSeconds(static_cast<double>(span.count()) / 1000.0);
}

void ManualMainThread::advanceSeconds(double seconds)
{
    // Negative spans become 0 so the clock never runs back; seconds are rounded to whole
    // microseconds.
    const std::int64_t target = nowMicros_ + std::max<std::int64_t>(std::llround(seconds * 1e6), 0);
    runPending();
    for (;;)
    {
        // The earliest due timer; ties fire in the order the timers were started.
        Timers::Entry* next = nullptr;
        for (auto& [id, entry] : timers_->entries)
            if (entry.deadline <= target && (!next || entry.deadline < next->deadline)) next = &entry;
        if (!next) break;
        // The clock moves to each deadline before its tick, so now() inside the tick reads that
        // time: a 50 ms timer advanced by 120 ms fires at 50 and 100, and the clock then lands at
        // 120.
        nowMicros_ = next->deadline;
        // Rescheduled before the tick runs, and the loop repeats, so a timer due several times
        // within the span fires each time.
        next->deadline += next->interval;
        const auto tick = next->tick; // the tick may stop its own timer
        (*tick)();
        runPending();
    }
    nowMicros_ = target;
    runPending();
}

bool ManualMainThread::waitForTask(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wakeups and returns at once when tasks are already
    // queued.
    return posted_.wait_for(lock, timeout, [this] { return !tasks_.empty(); });
}

std::size_t ManualMainThread::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

std::size_t ManualMainThread::timerCount() const
{
    return timers_->entries.size();
}

} // namespace q51
