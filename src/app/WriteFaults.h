#pragma once

#include <atomic>

namespace q51
{

// A test's way to make one owner's writes fail: while it holds an error, every write and removal
// that the file helpers (app/FileIO.h) are given it for fails with that error (ENOSPC: a full disk,
// EROFS: a read-only folder) before it touches the disk. It reaches only the writes of the owner it
// was passed to (a controller hands it to its library, pattern store, preset and cloud files), so
// two controllers in one process fail apart. Production passes none.
// Threads: set on any thread; read on the writers' threads. It must outlive the writes given it.
class WriteFaults
{
public:
    void failWith(int error) { error_.store(error); }
    void clear() { error_.store(0); }
    // The error the writes fail with now; 0 while they may land.
    int error() const { return error_.load(); }

private:
    std::atomic<int> error_{0};
};

} // namespace q51
