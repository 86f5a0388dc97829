#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// A small pool of worker threads for background work (file exchange and the like): tasks start
// in the order queued and may run side by side.
// Threads: every member may be called from any thread. Destroying the pool drops the tasks not yet
// started and waits for those running, except one running on the destroying thread itself.
namespace q51
{
class WorkerPool
{
    struct State;

public:
    using Task = std::function<void()>;

    explicit WorkerPool(std::size_t threadCount = defaultThreadCount());
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void async(Task task);

    // Blocks until no task is queued or running. Returns at once on one of the pool's threads.
    void drain();

    static std::size_t defaultThreadCount(); // between 1 and 4, by the machine's cores

private:
    std::shared_ptr<State> state_;
    std::vector<std::thread> threads_;
};
} // namespace q51
