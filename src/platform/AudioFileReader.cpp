#include "platform/AudioFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace q51::audiofile
{
namespace
{
struct SndFileCloser
{
    void operator()(SNDFILE* f) const { sf_close(f); }
};

// Owns the descriptor; libsndfile is told not to close it, so it is closed exactly once.
struct FileDescriptor
{
    explicit FileDescriptor(int fd_) : fd(fd_) {}
    ~FileDescriptor()
    {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int fd;
};

// Opens a regular file only: a FIFO or device under a sample's name must not block or stream
// forever. Non-blocking open so a FIFO can't hang the open itself.
int openRegularFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

constexpr std::int64_t chunkSamples = 16384;
constexpr std::int64_t reserveCap = std::int64_t{1} << 22; // grow past this as frames arrive
} // namespace

std::optional<MonoFrames> readMono(const std::filesystem::path& path, double maxSeconds)
{
    const FileDescriptor fd(openRegularFile(path));
    if (fd.fd < 0) return std::nullopt;
    SF_INFO info = {};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open_fd(fd.fd, SFM_READ, &info, SF_FALSE));
    if (!file) return std::nullopt;
    if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 1) return std::nullopt;

    const double rate = static_cast<double>(info.samplerate);
    const double limit = std::floor(std::max(maxSeconds, 0.0) * rate);
    const std::int64_t count = std::min<std::int64_t>(info.frames, static_cast<std::int64_t>(limit));
    if (count < 1) return std::nullopt;

    const std::int64_t channels = info.channels;
    const std::int64_t chunkFrames = std::max<std::int64_t>(1, chunkSamples / channels);
    try
    {
        std::vector<float> interleaved(static_cast<std::size_t>(chunkFrames * channels));
        MonoFrames out;
        out.sampleRate = rate;
        out.frames.reserve(static_cast<std::size_t>(std::min(count, reserveCap)));
        const float average = 1.0f / static_cast<float>(channels);
        std::int64_t got = 0;
        while (got < count)
        {
            const sf_count_t want = std::min(chunkFrames, count - got);
            const sf_count_t n = sf_readf_float(file.get(), interleaved.data(), want);
            if (n <= 0) break; // end of the data (a short or damaged file keeps what was read)
            for (sf_count_t i = 0; i < n; ++i)
            {
                const float* frame = interleaved.data() + i * channels;
                float sum = frame[0];
                for (std::int64_t c = 1; c < channels; ++c)
                    sum += frame[c];
                if (channels > 1) sum *= average;
                // A float file may carry NaN or infinity, which would poison a voice for good.
                out.frames.push_back(std::isfinite(sum) ? sum : 0.0f);
            }
            got += n;
        }
        if (out.frames.empty()) return std::nullopt;
        return out;
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }
}
} // namespace q51::audiofile
