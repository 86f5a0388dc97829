#pragma once

#include <cstdint>
#include <functional>

namespace q51::host
{

// The host's musical context, asked on the render thread. Each out-pointer may be null, in which
// case that value is not wanted; the result is false when the host can't say.
using MusicalContextBlock =
    std::function<bool(double* currentTempo, double* timeSignatureNumerator,
                       std::int64_t* timeSignatureDenominator, double* currentBeatPosition,
                       std::int64_t* sampleOffsetToNextBeat, double* currentMeasureDownbeatPosition)>;

// Transport state flags as the host reports them.
enum class TransportStateFlags : std::uint32_t
{
    none = 0,
    changed = 1,
    moving = 2,
    recording = 4,
    cycling = 8,
};
constexpr bool has(TransportStateFlags set, TransportStateFlags flag)
{
    return (std::uint32_t(set) & std::uint32_t(flag)) != 0;
}
constexpr TransportStateFlags operator|(TransportStateFlags a, TransportStateFlags b)
{
    return TransportStateFlags(std::uint32_t(a) | std::uint32_t(b));
}

// The host's transport state, asked on the render thread; same pointer rules as above.
using TransportStateBlock = std::function<bool(TransportStateFlags* flags, double* currentSamplePosition,
                                               double* cycleStartBeatPosition, double* cycleEndBeatPosition)>;

} // namespace q51::host
