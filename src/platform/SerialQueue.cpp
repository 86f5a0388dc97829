/*
 * Runs tasks and repeating timers one at a time on a single worker thread. The worker shares a
 * State with the queue and its timers through shared_ptr. async appends tasks and repeating
 * registers timer entries. run() fires the earliest due timer first, else the oldest task, else
 * sleeps until the next deadline or a wake. The queued and finished counters let drain wait for
 * work queued before the call, and runningTimer lets Timer::cancel wait out a handler running on
 * another thread.
 */
#include "platform/SerialQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <utility>

namespace q51
{
using Clock = std::chrono::steady_clock;

struct SerialQueue::State
{
    struct TimerEntry
    {
        Clock::time_point deadline;
        Clock::duration interval;
        // Shared so that run() can keep calling a handler that cancel removes meanwhile; whichever
        // copy goes last destroys the task outside the lock.
        std::shared_ptr<Task> handler;
    };

    std::mutex mutex;
    std::condition_variable wake;    // the worker: a task, a timer change or stop
    std::condition_variable settled; // drain() and Timer::cancel(): a task or a handler finished
    std::deque<Task> tasks;
    std::map<std::uint64_t, TimerEntry> timers;
    std::uint64_t nextTimerId = 1;
    // Ids start at 1, so 0 means no handler is running.
    std::uint64_t runningTimer = 0;
    // drain compares these: tasks accepted against tasks that have returned.
    std::uint64_t finished = 0;
    std::uint64_t queued = 0;
    bool stopped = false;
    std::thread::id worker; // set before the queue is shared, then only read

    // Takes the earliest due timer, moving its deadline on; null when none is due.
    std::shared_ptr<Task> takeDueTimer(Clock::time_point now)
    {
        auto due = timers.end();
        for (auto it = timers.begin(); it != timers.end(); ++it)
            if (it->second.deadline <= now &&
                (due == timers.end() || it->second.deadline < due->second.deadline))
                due = it;
        if (due == timers.end()) return nullptr;
        auto& entry = due->second;
        // The deadline moves on before the handler runs, so the timer is not taken again while it
        // runs.
        entry.deadline += entry.interval;
        if (entry.deadline <= now) // missed fires collapse into this one
            entry.deadline += ((now - entry.deadline) / entry.interval + 1) * entry.interval;
        runningTimer = due->first;
        return entry.handler;
    }

    std::optional<Clock::time_point> nextDeadline() const
    {
        std::optional<Clock::time_point> next;
        for (const auto& [id, entry] : timers)
            if (!next || entry.deadline < *next) next = entry.deadline;
        return next;
    }

    static void run(std::shared_ptr<State> self)
    {
        std::unique_lock lock(self->mutex);
        while (!self->stopped)
        {
            // A due timer runs before any queued task.
            if (auto handler = self->takeDueTimer(Clock::now()))
            {
                lock.unlock();
                (*handler)();
                // If cancel removed the entry meanwhile, this drops the last reference, outside
                // the lock.
                handler.reset();
                lock.lock();
                // Cleared before notifying so a cancel waiting on this timer can return.
                self->runningTimer = 0;
                self->settled.notify_all();
                continue;
            }
            if (!self->tasks.empty())
            {
                Task task = std::move(self->tasks.front());
                self->tasks.pop_front();
                lock.unlock();
                task();
                task = nullptr; // its captures go before the lock is taken again
                lock.lock();
                // Counted only after the task returns, so drain does not return while the task is
                // mid-way.
                ++self->finished;
                self->settled.notify_all();
                continue;
            }
            // async, repeating and cancel notify wake, so the loop also re-runs when the set of
            // timers changes.
            if (auto next = self->nextDeadline())
                self->wake.wait_until(lock, *next);
            else
                self->wake.wait(lock);
        }
    }
};

SerialQueue::SerialQueue(std::string label) : state_(std::make_shared<State>())
{
    // The state is complete before the thread starts; the thread keeps its own reference so that
    // it can outlive a queue destroyed from one of its tasks.
    std::unique_lock lock(state_->mutex);
    // run() starts by taking this mutex, so it cannot begin until worker is set below.
    thread_ = std::thread(&State::run, state_);
    // A pthread name holds 15 characters plus the terminator.
    label.resize(std::min<std::size_t>(label.size(), 15));
    pthread_setname_np(thread_.native_handle(), label.c_str());
    state_->worker = thread_.get_id();
}

SerialQueue::~SerialQueue()
{
    std::deque<Task> dropped; // destroyed outside the lock: captures may own anything
    std::map<std::uint64_t, State::TimerEntry> droppedTimers;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopped = true;
        dropped.swap(state_->tasks);
        droppedTimers.swap(state_->timers);
        state_->wake.notify_all();
        state_->settled.notify_all(); // drain() callers
    }
    // From one of its own tasks, a join would wait on itself, so the thread is detached. It keeps
    // the State through its own reference and leaves once it sees stopped.
    if (isCurrent())
        thread_.detach();
    else
        thread_.join();
}

void SerialQueue::async(Task task)
{
    if (!task) return;
    std::lock_guard lock(state_->mutex);
    if (state_->stopped) return;
    state_->tasks.push_back(std::move(task));
    ++state_->queued;
    state_->wake.notify_all();
}

void SerialQueue::drain()
{
    // On the worker, waiting would block the only thread that finishes tasks.
    if (isCurrent()) return;
    std::unique_lock lock(state_->mutex);
    // Tasks queued after this call don't extend the wait; stopped ends it even though dropped
    // tasks never finish.
    const auto target = state_->queued;
    state_->settled.wait(lock, [&] { return state_->stopped || state_->finished >= target; });
}

bool SerialQueue::isCurrent() const
{
    return std::this_thread::get_id() == state_->worker;
}

SerialQueue::Timer SerialQueue::repeating(std::chrono::nanoseconds interval, Task handler)
{
    // A zero interval would make takeDueTimer divide by zero; such calls get an inert Timer.
    if (!handler || interval <= std::chrono::nanoseconds::zero()) return {};
    std::lock_guard lock(state_->mutex);
    if (state_->stopped) return {};
    const auto id = state_->nextTimerId++;
    // The first fire is one interval after now.
    const auto step = std::chrono::duration_cast<Clock::duration>(interval);
    state_->timers.emplace(
        id, State::TimerEntry{Clock::now() + step, step, std::make_shared<Task>(std::move(handler))});
    state_->wake.notify_all();
    return Timer(state_, id);
}

SerialQueue::Timer::Timer(Timer&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0))
{
}

SerialQueue::Timer& SerialQueue::Timer::operator=(Timer&& other) noexcept
{
    if (this != &other)
    {
        cancel();
        state_ = std::move(other.state_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void SerialQueue::Timer::cancel()
{
    // A moved-from or already cancelled Timer does nothing.
    if (id_ == 0 || !state_) return;
    std::shared_ptr<Task> handler; // destroyed after the lock is released
    {
        std::unique_lock lock(state_->mutex);
        if (auto it = state_->timers.find(id_); it != state_->timers.end())
        {
            handler = std::move(it->second.handler);
            state_->timers.erase(it);
        }
        // Inside its own handler, on the worker, waiting would deadlock, so only other threads
        // wait for the running handler to finish.
        if (std::this_thread::get_id() != state_->worker)
            state_->settled.wait(lock, [&] { return state_->runningTimer != id_; });
        // The worker wakes to recompute its next deadline without the removed entry.
        state_->wake.notify_all();
    }
    id_ = 0;
    state_.reset();
}
} // namespace q51
