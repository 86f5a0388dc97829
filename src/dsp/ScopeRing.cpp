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
    // In at most two straight stretches, the second from the ring's start, so that the stores need
    // no index arithmetic of their own.
    const auto start = static_cast<std::size_t>(h & mask);
    const auto n = static_cast<std::size_t>(count);
    const std::size_t first = std::min(n, size - start);
    for (std::size_t j = 0; j < first; ++j)
        buffer_[start + j].store(samples[j], std::memory_order_relaxed);
    for (std::size_t j = first; j < n; ++j)
        buffer_[(j - first) & mask].store(samples[j], std::memory_order_relaxed);
    head_.store(h + count, std::memory_order_release);
    zerosAtHead_ = 0; // not looked at: the next silence writes its zeros
}

void ScopeRing::writeSilence(int count)
{
    if (count <= 0) return;
    const std::int64_t h = head_.load(std::memory_order_relaxed);
    const std::int64_t stale = std::min<std::int64_t>(count, size - zerosAtHead_);
    for (std::int64_t j = 0; j < stale; ++j)
        buffer_[static_cast<std::size_t>((h + j) & mask)].store(0.0f, std::memory_order_relaxed);
    zerosAtHead_ = std::min<std::int64_t>(zerosAtHead_ + count, size);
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
