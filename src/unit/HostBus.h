#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "unit/HostError.h"

namespace q51::host
{

// A bus format: deinterleaved 32-bit float channels at one sample rate.
struct AudioFormat
{
    double sampleRate = 48000.0;
    std::uint32_t channelCount = 2;

    bool isValid() const { return sampleRate > 0.0 && channelCount >= 1 && channelCount <= 64; }
    bool operator==(const AudioFormat&) const = default;
};

// One bus. Its format is set by the unit or the host while render resources are not allocated
// (the owning unit locks it meanwhile). Configuration calls come from one host thread at a time.
class Bus
{
public:
    // None (with the error) when the format is not valid.
    static std::unique_ptr<Bus> create(const AudioFormat& format, Error* error = nullptr);

    const AudioFormat& format() const { return format_; }
    std::optional<Error> setFormat(const AudioFormat& format);

    void setFormatLocked(bool locked) { locked_ = locked; }

private:
    explicit Bus(const AudioFormat& format) : format_(format) {}

    AudioFormat format_;
    bool locked_ = false;
};

enum class BusType : std::uint8_t
{
    input,
    output,
};

// The buses of one direction, in order.
class BusArray
{
public:
    explicit BusArray(BusType type, std::vector<std::unique_ptr<Bus>> busses = {})
        : type_(type), busses_(std::move(busses))
    {
    }

    BusType type() const { return type_; }
    std::size_t count() const { return busses_.size(); }
    Bus& operator[](std::size_t index) const { return *busses_[index]; }

private:
    BusType type_;
    std::vector<std::unique_ptr<Bus>> busses_;
};

} // namespace q51::host
