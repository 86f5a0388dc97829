#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// Reads an audio file (any format libsndfile opens) as mono float frames at the file's own rate.
// Thread-safe: each call works on its own file handle; it blocks on file I/O, so never call it
// from the render thread.
namespace q51::audiofile
{
struct MonoFrames
{
    std::vector<float> frames; // the mean of the channels, one value per frame
    double sampleRate = 0.0;   // Hz, > 0
};

// The first `maxSeconds` of the file, read in chunks so a long file is never held whole. None for
// anything but a regular file, a file libsndfile can't open, a rate that is not positive, or no
// frames at all.
std::optional<MonoFrames> readMono(const std::filesystem::path& path, double maxSeconds);
} // namespace q51::audiofile
