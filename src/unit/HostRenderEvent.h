#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace q51::host
{

enum class RenderEventType : std::uint8_t
{
    parameter = 1,
    parameterRamp = 2,
    midi = 8,
    midiSysEx = 9,
};

// One event of a render call: a parameter set or ramp (address, value, ramp length), or a MIDI
// message of up to three bytes. Plain data, so the host fills a list without allocating.
struct RenderEvent
{
    RenderEventType type = RenderEventType::midi;
    std::int64_t sampleTime = 0; // frames from the start of the block

    // parameter and parameterRamp
    std::uint64_t address = 0;
    float value = 0.0f;
    std::uint32_t rampDurationSampleFrames = 0;

    // midi
    std::uint8_t cable = 0;
    std::uint8_t length = 0;
    std::array<std::uint8_t, 3> data{};

    static constexpr RenderEvent parameterEvent(std::uint64_t address, float value, std::int64_t time = 0)
    {
        RenderEvent e;
        e.type = RenderEventType::parameter;
        e.sampleTime = time;
        e.address = address;
        e.value = value;
        return e;
    }
    static constexpr RenderEvent rampEvent(std::uint64_t address, float value, std::uint32_t frames,
                                           std::int64_t time = 0)
    {
        RenderEvent e = parameterEvent(address, value, time);
        e.type = RenderEventType::parameterRamp;
        e.rampDurationSampleFrames = frames;
        return e;
    }
    static constexpr RenderEvent midiEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                                           std::int64_t time = 0)
    {
        RenderEvent e;
        e.type = RenderEventType::midi;
        e.sampleTime = time;
        e.length = 3;
        e.data = {status, data1, data2};
        return e;
    }
};

// The events of one render call, in the order the host gives them.
using RenderEventList = std::span<const RenderEvent>;

} // namespace q51::host
