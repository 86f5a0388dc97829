#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "unit/PendingParameters.h"

namespace q51
{

// The thread that stores the values the host's audio thread posts: it sleeps until a post wakes
// it, runs `sync`, then rests `interval` before it sleeps again, so a stream of posts is stored at
// most once per interval and a unit nobody automates costs no wake-ups at all.
// Threads: made on any thread. The destructor stops the thread and waits for a running sync,
// unless it runs inside that sync (the sync dropped the last owner), when the sync simply ends.
class ParameterSyncThread
{
public:
    ParameterSyncThread(std::shared_ptr<PendingParameters> pending, std::chrono::milliseconds interval,
                        std::function<void()> sync, const std::string& name);
    ~ParameterSyncThread();
    ParameterSyncThread(const ParameterSyncThread&) = delete;
    ParameterSyncThread& operator=(const ParameterSyncThread&) = delete;

    // Syncs run so far, whether the thread now sleeps until the next post, and how often it has
    // woken: once for each post or stop that ends its sleep, once at the end of each rest.
    std::uint64_t rounds() const;
    bool asleep() const;
    std::uint64_t wakes() const;

private:
    struct State;
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace q51
