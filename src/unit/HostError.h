#pragma once

#include <cstdint>
#include <string>

namespace q51::host
{

// What the render block returns; 0 is success.
using Status = std::int32_t;
inline constexpr Status noErr = 0;

// An error a host-facing call hands back to the host (creation, allocation, bus formats).
struct Error
{
    enum class Code : std::int32_t
    {
        invalidFormat = -10868,   // a bus format the unit can't take
        invalidProperty = -10879, // a setting that can't change now
        failedInitialization = -10875,
        tooManyFrames = -10874,
    };

    Code code = Code::failedInitialization;
    std::string message;
};

} // namespace q51::host
