#include "platform/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>

namespace q51
{
struct WorkerPool::State
{
    std::mutex mutex;
    std::condition_variable wake;    // workers: a task or stop
    std::condition_variable settled; // drain(): a task finished
    std::deque<Task> tasks;
    std::size_t running = 0;
    bool stopped = false;
    std::vector<std::thread::id> workers; // set before the pool is shared, then only read

    bool isWorker() const
    {
        return std::find(workers.begin(), workers.end(), std::this_thread::get_id()) != workers.end();
    }

    static void run(std::shared_ptr<State> self)
    {
        std::unique_lock lock(self->mutex);
        for (;;)
        {
            self->wake.wait(lock, [&] { return self->stopped || !self->tasks.empty(); });
            if (self->stopped) return;
            Task task = std::move(self->tasks.front());
            self->tasks.pop_front();
            ++self->running;
            lock.unlock();
            task();
            task = nullptr; // its captures go before the lock is taken again
            lock.lock();
            --self->running;
            self->settled.notify_all();
        }
    }
};

std::size_t WorkerPool::defaultThreadCount()
{
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
}

WorkerPool::WorkerPool(std::size_t threadCount) : state_(std::make_shared<State>())
{
    std::lock_guard lock(state_->mutex); // workers start once the thread list is complete
    threadCount = std::max<std::size_t>(threadCount, 1);
    for (std::size_t i = 0; i < threadCount; ++i)
    {
        threads_.emplace_back(&State::run, state_);
        pthread_setname_np(threads_.back().native_handle(), ("q51.worker." + std::to_string(i)).c_str());
        state_->workers.push_back(threads_.back().get_id());
    }
}

WorkerPool::~WorkerPool()
{
    std::deque<Task> dropped; // destroyed outside the lock: captures may own anything
    {
        std::lock_guard lock(state_->mutex);
        state_->stopped = true;
        dropped.swap(state_->tasks);
        state_->wake.notify_all();
        state_->settled.notify_all();
    }
    for (auto& thread : threads_)
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach(); // destroyed from one of its own tasks: that worker ends after it
        else
            thread.join();
}

void WorkerPool::async(Task task)
{
    if (!task) return;
    std::lock_guard lock(state_->mutex);
    if (state_->stopped) return;
    state_->tasks.push_back(std::move(task));
    state_->wake.notify_one();
}

void WorkerPool::drain()
{
    std::unique_lock lock(state_->mutex);
    if (state_->isWorker()) return;
    state_->settled.wait(lock,
                         [&] { return state_->stopped || (state_->tasks.empty() && state_->running == 0); });
}
} // namespace q51
