#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/SoundMappings.h"

namespace q51
{

// The voice filter's cut-off, in one place for the note start and the control-rate update. Pure
// functions; any thread.

// Key tracking: the factor by which a note's pitch moves the cut-off, relative to middle C.
inline float keyTracking(float hz, float amount)
{
    return std::pow(hz / 261.6f, amount * 0.8f);
}

// The cut-off of one voice: the base moved by key tracking and by the envelope (octaves per unit of
// envelope level), plus the LFO's offset in Hz.
inline float voiceCutoff(float base, float keyMult, float envLevel, float envOctaves, float lfoHz)
{
    return lfoHz + std::exp2(envLevel * envOctaves) * keyMult * base;
}

// Cut-off limited to 25…18000 Hz (a value that is no number takes the low end); never above 0.45 of
// the rate.
inline float limitCutoff(float hz, float sampleRate)
{
    return std::min(sound::limitedCutoff(hz), 0.45f * sampleRate);
}

// The trapezoidal filter's coefficient g = tan(π·fc / rate) of a cut-off, after limiting.
inline float cutoffCoefficient(float hz, float sampleRate)
{
    return std::tan(limitCutoff(hz, sampleRate) * std::numbers::pi_v<float> / sampleRate);
}

} // namespace q51
