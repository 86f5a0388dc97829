#pragma once

#include <cstdint>
#include <span>

namespace q51::host
{

// One deinterleaved output channel as the host hands it to the render block. When the host gives
// memory, `dataByteSize` is its size in bytes. A null `data` asks the unit to supply memory; the
// unit then points it at memory it owns until the next call.
struct AudioBuffer
{
    std::uint32_t numberChannels = 1;
    std::uint32_t dataByteSize = 0;
    float* data = nullptr;
};

// The output buffers of one render call, one per channel.
using AudioBufferList = std::span<AudioBuffer>;

} // namespace q51::host
