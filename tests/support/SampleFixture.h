#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "unit/SampleFiles.h"

namespace q51::test
{
// Writes `frames` as a mono 48 kHz float WAV where the instrument looks for the sample `name`.
inline void writeSampleFile(const std::string& name, const std::vector<float>& frames)
{
    const auto folder = samplesFolderURL();
    std::filesystem::create_directories(folder);
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open((folder / (name + ".wav")).c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, frames.data(), static_cast<sf_count_t>(frames.size()));
    sf_close(file);
}
} // namespace q51::test
