#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <sndfile.h>
#include <unistd.h>

#include "platform/FileReplacement.h"
#include "tools/RenderOptions.h"

// Writes a stereo WAV into a hidden temporary file beside its destination and renames it into
// place only when every frame is written, so a failed or interrupted render leaves no half file.
// One thread at a time.
namespace q51::render
{

enum class Container
{
    wav,
    rf64, // WAV with 64-bit sizes
};

inline constexpr std::uint64_t bytesPerSample(SampleFormat format)
{
    return format == SampleFormat::pcm16 ? 2 : format == SampleFormat::pcm24 ? 3 : 4;
}

// A WAV file's sizes are 32-bit: the RIFF size counts the data and the header chunks (under a
// few hundred bytes; this leaves room for more).
inline constexpr std::uint64_t wavDataLimit = 0xFFFFFFFFull - 4096;

// The container for `frames` stereo frames: WAV while its sizes can hold them, else RF64, whose
// sizes can (a WAV past them wraps, and players read a short file).
inline constexpr Container containerFor(std::int64_t frames, SampleFormat format)
{
    const std::uint64_t bytes = std::uint64_t(frames < 0 ? 0 : frames) * 2 * bytesPerSample(format);
    return bytes > wavDataLimit ? Container::rf64 : Container::wav;
}

class WavFileWriter
{
public:
    // None, with `error` set, when the temporary file can't be made.
    static std::unique_ptr<WavFileWriter> create(const std::filesystem::path& path, int sampleRate,
                                                 SampleFormat format, Container container, std::string& error)
    {
        std::unique_ptr<WavFileWriter> w(new WavFileWriter(path));
        // Made as the umask asks, like any file the user writes, without touching the umask that
        // the process's other threads share.
        auto made = makeFileBeside(path);
        if (made.fd < 0)
        {
            const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
            error = "can't write in " + folder.string() + ": " + std::strerror(errno);
            return nullptr;
        }
        w->fd_ = made.fd;
        w->temp_ = std::move(made.path);
        SF_INFO info = {};
        info.samplerate = sampleRate;
        info.channels = 2;
        info.format = (container == Container::rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) |
                      (format == SampleFormat::pcm16   ? SF_FORMAT_PCM_16
                       : format == SampleFormat::pcm24 ? SF_FORMAT_PCM_24
                                                       : SF_FORMAT_FLOAT);
        w->file_ = sf_open_fd(w->fd_, SFM_WRITE, &info, SF_FALSE);
        if (!w->file_)
        {
            error = std::string("can't start the WAV file: ") + sf_strerror(nullptr);
            return nullptr;
        }
        sf_command(w->file_, SFC_SET_CLIPPING, nullptr, SF_TRUE); // integer formats clip, never wrap
        return w;
    }

    ~WavFileWriter()
    {
        if (file_) sf_close(file_);
        if (fd_ >= 0) ::close(fd_);
        if (!temp_.empty()) ::unlink(temp_.c_str());
    }
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    bool write(const float* interleaved, sf_count_t frames)
    {
        return file_ && sf_writef_float(file_, interleaved, frames) == frames;
    }

    // Finishes the file and moves it to its destination; false with `error` set on failure.
    bool commit(std::string& error)
    {
        const int closed = sf_close(file_);
        file_ = nullptr;
        if (closed != 0)
        {
            error = "can't finish " + path_.string() + ": " + sf_error_number(closed);
            return false;
        }
        if (::fsync(fd_) != 0)
        {
            error = "can't finish " + path_.string() + ": " + std::strerror(errno);
            return false;
        }
        ::close(fd_);
        fd_ = -1;
        if (std::rename(temp_.c_str(), path_.c_str()) != 0)
        {
            error = "can't write " + path_.string() + ": " + std::strerror(errno);
            return false;
        }
        temp_.clear();
        const auto folder = path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
        if (const int failed = syncFolder(folder); failed != 0)
        {
            error = "can't finish " + path_.string() + ": " + std::strerror(failed);
            return false;
        }
        return true;
    }

private:
    explicit WavFileWriter(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_;
    std::string temp_;
    int fd_ = -1;
    SNDFILE* file_ = nullptr;
};

} // namespace q51::render
