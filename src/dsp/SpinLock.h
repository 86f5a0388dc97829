#pragma once

#include <atomic>
#include <thread>

namespace q51
{

// A short-hold lock: producers spin, then yield, until it is free; the render thread only ever
// calls try_lock() and never waits. Unlocking is a single release store (no system call).
class SpinLock
{
public:
    void lock() noexcept
    {
        for (int spins = 0;; ++spins)
        {
            if (!locked_.exchange(true, std::memory_order_acquire)) return;
            while (locked_.load(std::memory_order_relaxed))
            {
                if (++spins > 64) std::this_thread::yield();
            }
        }
    }

    bool try_lock() noexcept
    {
        return !locked_.load(std::memory_order_relaxed) && !locked_.exchange(true, std::memory_order_acquire);
    }

    void unlock() noexcept { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_{false};
};

} // namespace q51
