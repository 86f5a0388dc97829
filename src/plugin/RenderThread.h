#pragma once

#include <atomic>
#include <thread>

namespace q51
{

// Remembers which thread last rendered, so calls that may come from either side (a parameter set
// or read during automation) can tell whether they run on the host's real-time thread.
// mark() from the render thread; isCurrent() from any thread. Neither allocates nor locks.
class RenderThread
{
public:
    void mark() { id_.store(std::this_thread::get_id(), std::memory_order_relaxed); }
    bool isCurrent() const { return id_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    std::atomic<std::thread::id> id_{};
};

} // namespace q51
