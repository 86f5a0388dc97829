/*
 * Provides the two low-level steps of replacing a file whole: making a new hidden file in the same
 * folder under a random name with O_EXCL, and syncing the folder once the rename is done. Errors
 * come back as errno values.
 */
#include "platform/FileReplacement.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace q51
{

NewFile makeFileBeside(const std::filesystem::path& file)
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Each thread has its own generator, so concurrent callers share no state. Mixing in the pid
    // makes two processes less likely to draw the same names.
    thread_local std::minstd_rand random{std::random_device{}() ^ static_cast<unsigned>(::getpid())};
    // Minus 2 skips the terminating null: 62 characters, indexes 0 to 61.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const std::string stem = (folder / ("." + file.filename().string() + ".")).string();
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        std::string path = stem;
        for (int i = 0; i < 6; ++i)
            path += letters[pick(random)];
        // 0666 as open(2) asks: the kernel takes the umask off.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return {fd, std::move(path)};
        // Any error other than the name being taken ends the search, with errno left as open set
        // it.
        if (errno != EEXIST) return {};
    }
    // After 100 taken names the caller sees EEXIST.
    errno = EEXIST;
    return {};
}

int syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL) error = errno;
    ::close(fd);
    return error;
}

} // namespace q51
