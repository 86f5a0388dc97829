#include "platform/DeferredWriter.h"

#include <algorithm>
#include <pthread.h>

namespace q51
{
DeferredWriter::DeferredWriter(std::chrono::milliseconds delay, std::string label)
    : delay_(delay), thread_(
                         [this, label = std::move(label)]
                         {
                             pthread_setname_np(pthread_self(), label.substr(0, 15).c_str());
                             run();
                         })
{
}

DeferredWriter::~DeferredWriter()
{
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DeferredWriter::submit(std::string key, Write write)
{
    {
        std::lock_guard lock(lock_);
        const auto same =
            std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.key == key; });
        if (same != waiting_.end())
        {
            same->write = std::move(write);
            return;
        }
        if (waiting_.empty() && !due_) due_ = std::chrono::steady_clock::now() + delay_;
        waiting_.push_back({std::move(key), std::move(write)});
    }
    wake_.notify_all();
}

void DeferredWriter::flush()
{
    std::unique_lock lock(lock_);
    if (std::this_thread::get_id() == writerId_) return;
    ++flushers_;
    wake_.notify_all();
    idle_.wait(lock, [&] { return waiting_.empty() && !running_; });
    --flushers_;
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
            due_.reset();
            idle_.notify_all();
            if (stopping_) return;
            wake_.wait(lock);
            continue;
        }
        const bool now = stopping_ || flushers_ > 0 || !due_ || std::chrono::steady_clock::now() >= *due_;
        if (!now)
        {
            wake_.wait_until(lock, *due_);
            continue;
        }
        Waiting next = std::move(waiting_.front());
        waiting_.pop_front();
        running_ = true;
        lock.unlock();
        try
        {
            next.write();
        }
        catch (...)
        {
            // A write that throws stores nothing; the ones after it still run.
        }
        next = {};
        lock.lock();
        running_ = false;
    }
}
} // namespace q51
