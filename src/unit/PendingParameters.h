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
// later one winning.
class PendingParameters
{
public:
    static constexpr std::uint64_t capacity = 64; // addresses 0…63, one bit each

    bool post(std::uint64_t address, float value)
    {
        if (address >= capacity) return false;
        values_[address].store(value, std::memory_order_relaxed);
        dirty_.fetch_or(bit(address), std::memory_order_release);
        return true;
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

private:
    static constexpr std::uint64_t bit(std::uint64_t address) { return std::uint64_t(1) << address; }

    std::array<std::atomic<float>, capacity> values_{};
    std::atomic<std::uint64_t> dirty_{0};
};

} // namespace q51
