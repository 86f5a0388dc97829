#include "dsp/ScopeRing.h"

#include <algorithm>

namespace q51
{

ScopeRing::ScopeRing()
{
    for (auto& s : buffer_)
        s.store(0.0f, std::memory_order_relaxed);
}

void ScopeRing::write(const float* samples, int count)
{
    if (count <= 0) return;
    const std::int64_t h = head_.load(std::memory_order_relaxed);
    for (int j = 0; j < count; ++j)
        buffer_[static_cast<std::size_t>((h + j) & mask)].store(samples[j], std::memory_order_relaxed);
    head_.store(h + count, std::memory_order_release);
}

void ScopeRing::snapshot(std::span<float> out) const
{
    const auto n = static_cast<std::int64_t>(std::min<std::size_t>(out.size(), size));
    if (n == 0) return;
    const std::int64_t h = head_.load(std::memory_order_acquire);
    for (std::int64_t j = 0; j < n; ++j)
        out[static_cast<std::size_t>(j)] =
            buffer_[static_cast<std::size_t>((h - n + j) & mask)].load(std::memory_order_relaxed);
}

} // namespace q51
