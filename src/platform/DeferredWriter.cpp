/*
 * Queues keyed writes under one mutex and runs them one at a time on a thread the constructor
 * starts. submit and submitChecked add or replace a waiting entry and set when the run is due.
 * run() sleeps on wake_ until that time, or until a flush or the destructor asks for everything at
 * once, and it runs each write with the lock released. flush and idle watch waiting_ and running_
 * and are woken through idle_, which run() signals whenever the line is empty. Failed or throwing
 * writes go through failed(), which counts and reports them.
 */
#include "platform/DeferredWriter.h"

#include <algorithm>
#include <pthread.h>
#include <system_error>

namespace q51
{
namespace
{
// What a write that threw failed at, as far as the player needs to know.
WriteFailure failureOf(std::exception_ptr thrown)
{
    // Rethrowing is how the stored exception's type is learned: only a system_error of the generic
    // or system category is mapped through its errno.
    try
    {
        std::rethrow_exception(thrown);
    }
    catch (const std::system_error& e)
    {
        const auto& category = e.code().category();
        // A code that writeFailureFromErrno maps to none falls through to other, so a write that
        // threw is never treated as stored.
        if (category == std::generic_category() || category == std::system_category())
            if (const auto failure = writeFailureFromErrno(e.code().value()); failure != WriteFailure::none)
                return failure;
    }
    catch (...)
    {
    }
    return WriteFailure::other;
}
} // namespace

DeferredWriter::DeferredWriter(std::chrono::milliseconds delay, std::string label, FailureReport report)
    : delay_(delay), report_(std::move(report)),
      thread_(
          [this, label = std::move(label)]
          {
              // A pthread name holds 15 characters plus the terminator, so a longer label is cut;
              // "q51.writer" stays whole.
              pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
              run();
          })
{
}

DeferredWriter::~DeferredWriter()
{
    {
        std::lock_guard lock(lock_);
        // Setting the flag under the lock keeps run() from missing it between its check and its
        // wait.
        stopping_ = true;
    }
    wake_.notify_all();
    // stopping_ makes every waiting write due, so join returns only after the line has been run
    // empty.
    thread_.join();
}

void DeferredWriter::submit(std::string key, Write write, When when)
{
    // A plain write reports none whenever it returns, so for it only an exception counts as a
    // failure.
    submitChecked(
        std::move(key),
        [write = std::move(write)]
        {
            write();
            return WriteFailure::none;
        },
        when);
}

void DeferredWriter::submitChecked(std::string key, CheckedWrite write, When when)
{
    {
        std::lock_guard lock(lock_);
        const auto now = std::chrono::steady_clock::now();
        // A `now` write makes the whole line due at once. Only the first write of a run sets the
        // deadline: with a 250 ms delay, writes handed over at 0 and 200 ms both start at 250 ms.
        if (when == When::now)
            due_ = now;
        else if (waiting_.empty() && !due_)
            due_ = now + delay_;
        const auto same =
            std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.key == key; });
        // The replacement keeps the old entry's position in line.
        if (same != waiting_.end())
            same->write = std::move(write);
        else
            waiting_.push_back({std::move(key), std::move(write)});
    }
    wake_.notify_all();
}

void DeferredWriter::flush()
{
    std::unique_lock lock(lock_);
    // Waiting here would have the writer wait on itself.
    if (std::this_thread::get_id() == writerId_) return;
    // While flushers_ is above zero, run() treats every waiting write as due.
    ++flushers_;
    wake_.notify_all();
    idle_.wait(lock, [&] { return waiting_.empty() && !running_; });
    --flushers_;
}

bool DeferredWriter::flush(std::chrono::milliseconds bound)
{
    std::unique_lock lock(lock_);
    if (std::this_thread::get_id() == writerId_) return waiting_.empty();
    ++flushers_;
    wake_.notify_all();
    // On timeout wait_for returns the predicate's value, so false means work was still waiting or
    // running.
    const bool landed = idle_.wait_for(lock, bound, [&] { return waiting_.empty() && !running_; });
    --flushers_;
    return landed;
}

bool DeferredWriter::idle() const
{
    std::lock_guard lock(lock_);
    return waiting_.empty() && !running_;
}

void DeferredWriter::run()
{
    std::unique_lock lock(lock_);
    writerId_ = std::this_thread::get_id();
    for (;;)
    {
        if (waiting_.empty())
        {
            // Clearing due_ lets the next submit start a fresh delay.
            due_.reset();
            idle_.notify_all();
            // Stopping is honoured only once the line is empty.
            if (stopping_) return;
            wake_.wait(lock);
            continue;
        }
        const bool now = stopping_ || flushers_ > 0 || !due_ || std::chrono::steady_clock::now() >= *due_;
        if (!now)
        {
            // A submit, flush or stop also ends the wait; the loop checks again.
            wake_.wait_until(lock, *due_);
            continue;
        }
        // The entry leaves the line before the lock is dropped, so a submit of the same key during
        // the write queues a new write instead of replacing the running one.
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        running_ = true;
        lock.unlock();
        runOne(next);
        // The write's captures are destroyed before lock_ is taken again.
        next = {};
        lock.lock();
        // running_ stays true until the write is done, so flush() and idle() do not see idle
        // mid-write.
        running_ = false;
    }
}

void DeferredWriter::runOne(Waiting& next)
{
    WriteFailure failure = WriteFailure::none;
    try
    {
        failure = next.write();
    }
    catch (...)
    {
        // It stored nothing; the ones after it still run.
        failure = failureOf(std::current_exception());
    }
    if (failure != WriteFailure::none) failed(failure);
}

void DeferredWriter::failed(WriteFailure failure)
{
    // Counted before reporting, so failedWrites() includes it even when there is no report or the
    // report throws.
    ++failedWrites_;
    if (!report_) return;
    try
    {
        report_(failure);
    }
    catch (...)
    {
        // Counted above, where failedWrites() finds it; a report that can't be handed on must not
        // end the writer.
    }
}
} // namespace q51
