#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

namespace q51
{

// One live parameter (EngineParams): a 32-bit atomic whose writers also count each change in the
// record's change count, so that the render thread maps the settings to controls again only when
// something moved. A write of the value already held (to the bit) counts nothing: the render thread's
// own writes (the host's tempo, every block) would otherwise cost it a fresh read of everything.
// Any thread; the value is stored before the count, and a reader that loads the count first (acquire)
// sees at least the values counted.
template <class T> class ParamField
{
    static_assert(sizeof(T) == 4);

public:
    ParamField(std::atomic<std::uint32_t>& changes, T initial) : value_(initial), changes_(changes) {}
    ParamField(const ParamField&) = delete;
    ParamField& operator=(const ParamField&) = delete;

    T load(std::memory_order order = std::memory_order_seq_cst) const { return value_.load(order); }
    operator T() const { return load(); }

    void store(T value, std::memory_order order = std::memory_order_seq_cst)
    {
        if (std::bit_cast<std::uint32_t>(value_.load(std::memory_order_relaxed)) ==
            std::bit_cast<std::uint32_t>(value))
            return;
        value_.store(value, order);
        changes_.fetch_add(1, std::memory_order_release);
    }
    T operator=(T value)
    {
        store(value);
        return value;
    }

private:
    std::atomic<T> value_;
    std::atomic<std::uint32_t>& changes_;
};

} // namespace q51
