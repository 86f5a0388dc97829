#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "dsp/SampleVoiceData.h"
#include "platform/AudioFileReader.h"

// The sample voice's files: "<name>.wav" in the "Samples" folder of the group folder (shared by
// every instance and the app; the documents folder only when there is no group folder).
// Thread-safe; the loaders block on file I/O, so never call them from the render thread.
namespace q51
{
using SampleFileFrames = audiofile::MonoFrames;

inline constexpr double maxSampleSeconds = 240.0;

// The folder of sample files; not created here.
std::filesystem::path samplesFolderURL();

// The first 240 s of one file, mixed to mono; none for a missing, unreadable or empty file.
std::optional<SampleFileFrames> loadSampleFile(const std::filesystem::path& url);

// The file of a patch's sample name, or none for a name that could point outside the samples
// folder (empty, ".", "..", or holding a path separator or NUL).
std::optional<std::filesystem::path> sampleFileURL(std::string_view name);

// What the callers hand to the engine for a patch's `smpName`: the loaded sample, or null when
// the name is absent, unsafe or its file gives no frames.
SampleVoicePtr loadSampleVoice(const std::optional<std::string>& name);
} // namespace q51
