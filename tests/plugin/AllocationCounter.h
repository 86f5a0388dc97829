#pragma once

#include <cstddef>

namespace q51::test
{

// Counts heap calls (malloc, calloc, realloc, aligned allocations, free) that the calling thread
// makes while counting is on, including calls from inside loaded plugins. Linking
// AllocationCounter.cpp replaces the allocator's entry points for the whole test program.
void countAllocations(bool on);
std::size_t allocationsCounted();

} // namespace q51::test
