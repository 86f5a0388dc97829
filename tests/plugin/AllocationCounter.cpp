/*
 * Replaces the C allocation entry points with versions that forward to glibc's __libc_ functions.
 * When the calling thread has counting on, each call also adds one to that thread's count. Both
 * the flag and the count are thread_local, so calls made on other threads are never counted.
 * countAllocations(true) zeroes the count before enabling it, and allocationsCounted reads it.
 */
#include "AllocationCounter.h"

#include <cerrno>
#include <cstdlib>

// glibc's own allocator, under the names it keeps for programs that replace malloc.
extern "C"
{
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* pointer, std::size_t size);
    void* __libc_memalign(std::size_t alignment, std::size_t size);
    void __libc_free(void* pointer);
}

namespace
{
// Per-thread state, so one thread never sees or changes another thread's count.
thread_local bool counting = false;
thread_local std::size_t counted = 0;

void note()
{
    if (counting) ++counted;
}
} // namespace

namespace q51::test
{
void countAllocations(bool on)
{
    // Only turning counting on resets the count, so turning it off keeps the total readable.
    if (on) counted = 0;
    counting = on;
}
std::size_t allocationsCounted()
{
    return counted;
}
} // namespace q51::test

extern "C"
{

    void* malloc(std::size_t size)
    {
        note();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        note();
        return __libc_calloc(count, size);
    }

    void* realloc(void* pointer, std::size_t size)
    {
        note();
        return __libc_realloc(pointer, size);
    }

    void free(void* pointer)
    {
        // free(nullptr) does nothing, so it is not counted.
        if (pointer != nullptr) note();
        __libc_free(pointer);
    }

    void* memalign(std::size_t alignment, std::size_t size)
    {
        note();
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        note();
        // aligned_alloc shares memalign's glibc entry point and counts as one call.
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** result, std::size_t alignment, std::size_t size)
    {
        note();
        void* p = __libc_memalign(alignment, size);
        // posix_memalign reports failure through its return code and leaves *result untouched.
        if (p == nullptr) return ENOMEM;
        *result = p;
        return 0;
    }
}
