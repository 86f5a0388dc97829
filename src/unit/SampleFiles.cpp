/*
 * Finds, vets and loads the sample voice's WAV files. loadSampleVoice checks the name through
 * sampleFileURL, reads the file as mono and wraps the frames for the engine.
 */
#include "unit/SampleFiles.h"

#include <memory>
#include <new>

#include "platform/Folders.h"

namespace q51
{
std::filesystem::path samplesFolderURL()
{
    if (const auto group = folders::group(); !group.empty()) return group / "Samples";
    return folders::documents() / "Samples";
}

std::optional<SampleFileFrames> loadSampleFile(const std::filesystem::path& url)
{
    return audiofile::readMono(url, maxSampleSeconds);
}

std::optional<std::filesystem::path> sampleFileURL(std::string_view name)
{
    // The name comes from patch JSON, which may come from anywhere: it names a file in the
    // folder and nothing else.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    // The explicit length 3 makes the NUL one of the characters searched for; the literal alone
    // would end before it.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return std::nullopt;
    return samplesFolderURL() / (std::string(name) + ".wav");
}

SampleVoicePtr loadSampleVoice(const std::optional<std::string>& name)
{
    if (!name) return nullptr;
    const auto url = sampleFileURL(*name);
    if (!url) return nullptr;
    auto loaded = loadSampleFile(*url);
    if (!loaded) return nullptr;
    try
    {
        // A long file can fail to allocate, and that becomes no sample rather than an exception.
        return std::make_shared<const SampleVoiceData>(std::move(loaded->frames), loaded->sampleRate, *name);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
} // namespace q51
