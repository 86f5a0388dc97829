#pragma once

#include <chrono>
#include <filesystem>

namespace q51
{
// An exclusive lock that every process of the user (and every holder in this process) takes on one
// lock file, held from construction to destruction: what two instances both read, merge and
// write back is done under it so neither writes over the other. Waits until the lock is free, or
// for at most `wait` when one is given: a holder that never lets go (a stuck process) then
// leaves it not held, and timedOut() says so.
// When the lock file can't be made (a read-only folder) the lock is not held and locked() says so;
// the caller goes on without it (its own write then fails the same way).
// Threads: one holder per object; any thread but the render thread (it waits on the file).
class FileLock
{
public:
    static constexpr auto noLimit = std::chrono::milliseconds::max();

    explicit FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds wait = noLimit);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return fd_ >= 0; }
    bool timedOut() const { return timedOut_; }

private:
    int fd_ = -1;
    bool timedOut_ = false;
};
} // namespace q51
