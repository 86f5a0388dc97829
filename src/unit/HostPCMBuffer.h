#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "unit/HostBus.h"

namespace q51::host
{

// Deinterleaved float storage for `frameCapacity` frames of a format, made once and reused; the
// render path only reads its channel pointers. Owned by one thread at a time.
class PCMBuffer
{
public:
    // None when the format is not valid or the capacity is 0.
    static std::unique_ptr<PCMBuffer> create(const AudioFormat& format, std::uint32_t frameCapacity)
    {
        if (!format.isValid() || frameCapacity == 0) return nullptr;
        return std::unique_ptr<PCMBuffer>(new PCMBuffer(format, frameCapacity));
    }

    const AudioFormat& format() const { return format_; }
    std::uint32_t frameCapacity() const { return frameCapacity_; }
    std::uint32_t channelCount() const { return format_.channelCount; }
    float* channel(std::uint32_t index) { return channels_[index].data(); }

private:
    PCMBuffer(const AudioFormat& format, std::uint32_t frameCapacity)
        : format_(format), frameCapacity_(frameCapacity),
          channels_(format.channelCount, std::vector<float>(frameCapacity, 0.0f))
    {
    }

    AudioFormat format_;
    std::uint32_t frameCapacity_;
    std::vector<std::vector<float>> channels_;
};

} // namespace q51::host
