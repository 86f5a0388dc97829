#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/WriteFailure.h"

namespace q51
{
// Writes handed over by the panel and done a moment later on a thread of the writer's own, so the
// thread that hands them over never waits on the disk and a run of changes (a played phrase, a
// folder of imports) is written once.
//
// Each write has a key. A write handed over while an earlier one of the same key still waits
// takes its place, and its place in line. Writes start `delay` after the first of a run was handed
// over, one at a time, in line order; what a write does is its own (it reads its own snapshot).
// A write handed over `now` (a player's explicit save) starts the waiting writes at once.
// flush() starts the waiting writes at once and returns when the writer is idle; the destructor
// does the same before it ends the thread, so what was handed over lands at exit too.
//
// Nothing that fails is dropped: a checked write's failure, and any write that throws, goes to
// `report` (on the writer's thread) and is counted in failedWrites().
//
// Threads: submit, flush and idle may be called from any thread; a write runs on the writer's
// thread and may submit more (flush from a write returns at once). Writes never run side by side.
class DeferredWriter
{
public:
    using Write = std::function<void()>;
    // A write that says why it stored nothing (none when it did).
    using CheckedWrite = std::function<WriteFailure()>;
    enum class When
    {
        afterDelay,
        now,
    };
    static constexpr std::chrono::milliseconds defaultDelay{250};

    explicit DeferredWriter(std::chrono::milliseconds delay = defaultDelay, std::string label = "q51.writer",
                            FailureReport report = {});
    ~DeferredWriter();
    DeferredWriter(const DeferredWriter&) = delete;
    DeferredWriter& operator=(const DeferredWriter&) = delete;

    void submit(std::string key, Write write, When when = When::afterDelay);
    void submitChecked(std::string key, CheckedWrite write, When when = When::afterDelay);
    // Runs what waits now and blocks until nothing waits or runs.
    void flush();
    // The same, giving up after `bound`: false when a write still waits or runs then.
    bool flush(std::chrono::milliseconds bound);
    bool idle() const;
    // Writes that failed or threw since the writer started.
    int failedWrites() const { return failedWrites_.load(); }

private:
    struct Waiting
    {
        std::string key;
        CheckedWrite write;
    };

    void run();                 // the writer's thread
    void runOne(Waiting& next); // the writer's thread, unlocked
    void failed(WriteFailure failure);

    const std::chrono::milliseconds delay_;
    const FailureReport report_;
    std::atomic<int> failedWrites_{0};
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Waiting> waiting_;                              // under lock_
    std::optional<std::chrono::steady_clock::time_point> due_; // under lock_: when the run starts
    int flushers_ = 0;                                         // under lock_: callers of flush waiting
    bool running_ = false;                                     // under lock_: a write is running
    bool stopping_ = false;                                    // under lock_
    std::thread::id writerId_;
    std::thread thread_; // last: started once the rest is ready
};
} // namespace q51
