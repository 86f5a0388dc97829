#pragma once

#include <filesystem>

namespace q51
{
// An exclusive lock that every process of the user (and every holder in this process) takes on one
// lock file, held from construction to destruction: what two instances both read, merge and
// write back is done under it so neither writes over the other. Blocks until the lock is free.
// When the lock file can't be made (a read-only folder) the lock is not held and locked() says so;
// the caller goes on without it (its own write then fails the same way).
// Threads: one holder per object; any thread but the render thread (it waits on the file).
class FileLock
{
public:
    explicit FileLock(const std::filesystem::path& lockFile);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
} // namespace q51
