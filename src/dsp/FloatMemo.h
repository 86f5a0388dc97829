#pragma once

#include <bit>
#include <cstdint>

namespace q51
{

// The result of a pure function of one float, kept until the argument changes (compared bit for bit,
// so any value, NaN included, is reused only for the very same argument). Lets the control-rate
// update skip library calls for settings that did not move. Not thread-safe: one owner thread.
template <class Result> class FloatMemo
{
public:
    template <class F> const Result& get(float x, F compute)
    {
        const auto key = std::bit_cast<std::uint32_t>(x);
        if (!filled_ || key != key_)
        {
            value_ = compute(x);
            key_ = key;
            filled_ = true;
        }
        return value_;
    }

    // Forgets the result, for when something else it depends on changed.
    void clear() { filled_ = false; }

private:
    Result value_{};
    std::uint32_t key_ = 0;
    bool filled_ = false;
};

} // namespace q51
