#include "platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace q51
{
namespace
{
// flock with EINTR retried; `mode` may carry LOCK_NB.
int flockRetrying(int fd, int mode)
{
    int rc;
    while ((rc = ::flock(fd, mode)) != 0 && errno == EINTR)
    {
    }
    return rc;
}
} // namespace

FileLock::FileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds wait)
{
    std::error_code ec;
    if (lockFile.has_parent_path()) std::filesystem::create_directories(lockFile.parent_path(), ec);
    // Each object opens the file itself: flock excludes other open files, in this process too.
    fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    int rc = 0;
    if (wait == noLimit)
        rc = flockRetrying(fd_, LOCK_EX);
    else
    {
        // flock has no timeout: ask without blocking, a little less often the longer it takes.
        const auto due = std::chrono::steady_clock::now() + wait;
        auto pause = std::chrono::milliseconds(1);
        while ((rc = flockRetrying(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EWOULDBLOCK)
        {
            const auto now = std::chrono::steady_clock::now();
            if (now >= due)
            {
                timedOut_ = true;
                break;
            }
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, due - now));
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
    }
    if (rc != 0)
    {
        ::close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock()
{
    if (fd_ >= 0) ::close(fd_); // closing the last descriptor releases the lock
}
} // namespace q51
