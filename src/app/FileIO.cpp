/*
 * Reads and writes whole files with POSIX calls and reports failures as values, never as
 * exceptions. Writes go through replaceFile: it writes a temporary file made beside the target,
 * optionally fsyncs it, renames it over the target and syncs the folder. writeFileAtomically is
 * replaceFile with syncing, reduced to a yes or no answer. An optional WriteFaults lets a test
 * fail writes and removals before any disk work happens. Reads are capped by size and accept only
 * regular files.
 */
#include "app/FileIO.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileReplacement.h"

namespace q51
{
namespace
{
// The error a test's faults make the write fail with; 0 when it may go ahead.
int injected(const WriteFaults* faults)
{
    return faults ? faults->error() : 0;
}

// Loops because write may take fewer bytes than asked and EINTR means try again; a write that
// takes zero bytes sets ENOSPC so the caller has a reason to report.
bool writeAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0)
    {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC; // nothing taken: no room
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::size_t maxBytes)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer, and the fstat check below
    // then rejects it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info
    {
    };
    // The size from fstat rejects large files before any read; the loop checks again because the
    // file may grow while it is being read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::size_t>(info.st_size) > maxBytes)
    {
        ::close(fd);
        return std::nullopt;
    }
    std::string data;
    data.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[16384];
    for (;;)
    {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // Each chunk is checked against maxBytes, so a file that grew past the limit gives none
        // rather than a partial read.
        if (n < 0 || data.size() + static_cast<std::size_t>(n) > maxBytes)
        {
            ::close(fd);
            return std::nullopt;
        }
        // A read of 0 bytes is end of file.
        if (n == 0) break;
        data.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, const WriteFaults* faults)
{
    return replaceFile(file, bytes, true, faults) == WriteFailure::none;
}

WriteFailure replaceFile(const std::filesystem::path& file, std::string_view bytes, bool syncNow,
                         const WriteFaults* faults)
{
    // An injected fault fails before anything on disk is touched.
    if (const int fault = injected(faults)) return writeFailureFromErrno(fault);
    const auto made = makeFileBeside(file);
    if (made.fd < 0) return writeFailureFromErrno(errno);
    int error = 0;
    const auto failed = [&] { return error != 0; };
    errno = 0;
    // A failed write or fsync that left errno at 0 is reported as EIO, so the failure is never
    // lost.
    if (!writeAll(made.fd, bytes) || (syncNow && ::fsync(made.fd) != 0)) error = errno ? errno : EIO;
    // close always runs, but its error counts only when nothing failed before it, so the first
    // cause is the one reported.
    if (::close(made.fd) != 0 && !failed()) error = errno;
    // The rename happens only after the write, sync and close succeeded, so the target is only
    // ever replaced by a complete file.
    if (!failed() && ::rename(made.path.c_str(), file.c_str()) != 0) error = errno;
    // On failure the temporary file is unlinked and the target is left as it was.
    if (failed())
    {
        ::unlink(made.path.c_str());
        return writeFailureFromErrno(error);
    }
    // The rename is only on the disk once the folder is: until then a power cut may bring back the
    // old file after the save was told as done.
    if (syncNow) error = syncFolder(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."));
    return writeFailureFromErrno(error);
}

WriteFailure removeFile(const std::filesystem::path& file, const WriteFaults* faults)
{
    if (const int fault = injected(faults)) return writeFailureFromErrno(fault);
    // ENOENT counts as success, so removing the same file twice is not an error.
    if (::unlink(file.c_str()) == 0 || errno == ENOENT) return WriteFailure::none;
    return writeFailureFromErrno(errno);
}

bool makeFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    // Errors land in ec; success is judged by is_directory afterwards, so a folder that already
    // existed succeeds and a path that is a plain file fails.
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

} // namespace q51
