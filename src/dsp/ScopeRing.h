#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

namespace q51
{

// The last 2048 output samples for the scope display.
// Threads: write() and writeSilence() on the render thread only; snapshot() from any thread without a lock.
// Entries and head are relaxed atomics, so a snapshot taken during a write may mix two blocks but never
// races.
class ScopeRing
{
public:
    static constexpr int size = 2048;

    ScopeRing();
    ScopeRing(const ScopeRing&) = delete;
    ScopeRing& operator=(const ScopeRing&) = delete;

    void write(const float* samples, int count);
    // As write() of `count` zeros; once the whole ring holds zeros, only the head moves.
    void writeSilence(int count);

    // Fills `out` with the most recent min(out.size(), 2048) samples, oldest first.
    void snapshot(std::span<float> out) const;

    // Samples ever written; the next write goes to head modulo 2048.
    std::int64_t head() const { return head_.load(std::memory_order_acquire); }

private:
    static constexpr std::int64_t mask = size - 1;
    std::array<std::atomic<float>, size> buffer_;
    std::atomic<std::int64_t> head_{0};
    std::int64_t zerosAtHead_ = size; // render thread: zeros written last, up to size (a new ring is zeros)
};

} // namespace q51
