#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace q51
{

// A loaded sample for the sample voice: mono frames at the file's own rate, and the patch's sample
// name it was loaded for. Immutable once made, so it is shared by reference between the loading
// thread and the engine (SampleVoicePtr); whoever drops the last reference frees it, so the render
// thread must never be the one to do so.
struct SampleVoiceData
{
    SampleVoiceData(std::vector<float> frames_, double sampleRate_, std::string name_)
        : frames(std::move(frames_)), sampleRate(sampleRate_), name(std::move(name_))
    {
    }

    const std::vector<float> frames;
    const double sampleRate; // Hz
    const std::string name;
};

using SampleVoicePtr = std::shared_ptr<const SampleVoiceData>;

} // namespace q51
