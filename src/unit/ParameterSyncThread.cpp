#include "unit/ParameterSyncThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <pthread.h>

namespace q51
{

struct ParameterSyncThread::State
{
    std::shared_ptr<PendingParameters> pending;
    std::chrono::milliseconds interval;
    std::function<void()> sync;

    std::mutex lock;
    std::condition_variable stopped;
    std::atomic<bool> stopping{false}; // set under lock, so the rest between syncs can't miss it
    std::atomic<std::uint64_t> rounds{0};
    std::atomic<bool> asleep{false};
    std::atomic<std::uint64_t> wakes{0};

    // Waits out the interval after a sync; false when stopped meanwhile.
    bool rest()
    {
        std::unique_lock held(lock);
        return !stopped.wait_for(held, interval, [this] { return stopping.load(); });
    }
};

ParameterSyncThread::ParameterSyncThread(std::shared_ptr<PendingParameters> pending,
                                         std::chrono::milliseconds interval, std::function<void()> sync,
                                         const std::string& name)
    : state_(std::make_shared<State>())
{
    state_->pending = std::move(pending);
    state_->interval = interval;
    state_->sync = std::move(sync);
    thread_ = std::thread([state = state_] { run(state); });
    pthread_setname_np(thread_.native_handle(), name.substr(0, 15).c_str());
}

ParameterSyncThread::~ParameterSyncThread()
{
    {
        std::lock_guard held(state_->lock);
        state_->stopping = true; // before the interrupt: a waiter that sees its count sees this
    }
    state_->stopped.notify_all();
    state_->pending->interrupt();
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

std::uint64_t ParameterSyncThread::rounds() const
{
    return state_->rounds.load();
}

bool ParameterSyncThread::asleep() const
{
    return state_->asleep.load();
}

std::uint64_t ParameterSyncThread::wakes() const
{
    return state_->wakes.load();
}

void ParameterSyncThread::run(const std::shared_ptr<State>& state)
{
    auto& pending = *state->pending;
    for (;;)
    {
        // The count first: a post or a stop after this read changes it, so the wait can't miss it.
        const auto seen = pending.postCount();
        if (state->stopping) return;
        if (!pending.anyWaiting())
        {
            state->asleep = true;
            pending.waitForPost(seen);
            ++state->wakes;
            state->asleep = false;
            continue;
        }
        state->sync();
        ++state->rounds;
        const bool rested = state->rest();
        ++state->wakes;
        if (!rested) return;
    }
}

} // namespace q51
