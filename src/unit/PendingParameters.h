#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace q51
{

// Parameter values set on the host's audio thread, waiting to be stored into the unit's patch off
// that thread. post() is wait-free and allocation-free, for the audio thread; take(), value(),
// peek() and clear() are for any thread. A value posted twice before a take is stored once, the
// later one winning. The post that finds nothing waiting bumps a counter that waitForPost() sleeps
// on; it wakes the sleeper (a futex wake, no lock) only when there is one, so a storing thread can
// sleep until there is work instead of polling.
class PendingParameters
{
public:
    static constexpr std::uint64_t capacity = 64; // addresses 0…63, one bit each

    bool post(std::uint64_t address, float value)
    {
        if (address >= capacity) return false;
        values_[address].store(value, std::memory_order_relaxed);
        if (dirty_.fetch_or(bit(address)) == 0)
        {
            posts_.fetch_add(1);
            posts_.notify_one();
        }
        return true;
    }

    // The count waitForPost() compares against; read it before checking for work.
    std::uint32_t postCount() const { return posts_.load(); }
    bool anyWaiting() const { return dirty_.load() != 0; }
    // Blocks until a post (or interrupt()) after `seen` was read; returns at once if one came since.
    void waitForPost(std::uint32_t seen) const { posts_.wait(seen); }
    // Releases waitForPost() without a value, to stop its thread. Not the audio thread.
    void interrupt()
    {
        posts_.fetch_add(1);
        posts_.notify_all();
    }

    // The addresses posted since the last take, as bits; their values are read with value().
    std::uint64_t take() { return dirty_.exchange(0, std::memory_order_acquire); }
    float value(std::uint64_t address) const { return values_[address].load(std::memory_order_relaxed); }

    // The waiting value of one address, if any.
    std::optional<float> peek(std::uint64_t address) const
    {
        if (address >= capacity || !(dirty_.load(std::memory_order_acquire) & bit(address)))
            return std::nullopt;
        return value(address);
    }

    void clear() { dirty_.store(0, std::memory_order_release); }
    // Forgets the value waiting for one address: a later value was stored another way.
    void discard(std::uint64_t address)
    {
        if (address < capacity) dirty_.fetch_and(~bit(address), std::memory_order_acq_rel);
    }

private:
    static constexpr std::uint64_t bit(std::uint64_t address) { return std::uint64_t(1) << address; }

    std::array<std::atomic<float>, capacity> values_{};
    std::atomic<std::uint64_t> dirty_{0};
    std::atomic<std::uint32_t> posts_{0}; // 32 bits: a futex waits on it directly
};

} // namespace q51
