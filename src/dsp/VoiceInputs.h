#pragma once

#include <cstdint>

namespace q51
{

// The parameters the voices read every sample straight from the panel: the source switches, the
// pulse width source, the amplifier mode and the sample voice's loop and root. Read once per frame
// on the render thread and handed to the voices by value.
struct VoiceInputs
{
    std::int32_t pulseOn, sawOn, pwmSrc, smpLoop, vcaMode;
    float smpLoopA, smpLoopB, smpWander, smpRootHz;
};

} // namespace q51
