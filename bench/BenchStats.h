#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sys/resource.h>
#include <vector>

namespace q51::bench
{
// Times the calling thread gave up the processor of its own accord (it waited on a lock, a file,
// a sleep); a step's waits apart from the machine taking the processor away from it.
inline long threadWaits()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// Nearest-rank percentile of values sorted ascending (not empty).
inline double percentile(const std::vector<double>& sorted, double p)
{
    const auto index = std::size_t(std::ceil(p * double(sorted.size()))) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}
} // namespace q51::bench
