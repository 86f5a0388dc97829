#pragma once

#include <cstdint>

namespace q51
{

// Control-rate values: the engine's parameters mapped to physical units every 16 samples and read
// per sample by the voices and effects. Render thread only.
struct EngineControls
{
    // Pitch.
    float glideCoef = 1.0f;     // share of the way to the target pitch covered per sample
    float tiltCents = 0.0f;     // the tilt wheel's pitch offset
    float pitchLfoCents = 0.0f; // pitch offset per unit of LFO

    // Envelope: the share of the way to each stage's target covered per sample.
    float attackCoef = 0.01f;
    float decayCoef = 0.001f;
    float releaseCoef = 0.001f;
    float sustainLevel = 0.7f;

    float filterLfoHz = 0.0f; // cut-off offset per unit of LFO

    // Pulse width 0…1: fixed, or swept by the LFO or the envelope by these depths.
    float pulseWidth = 0.5f;
    float pulseWidthLfoDepth = 0.0f;
    float pulseWidthEnvDepth = 0.0f;

    // Source levels.
    float sawGain = 0.42f;
    float pulseGain = 0.0f;
    float subGain = 0.15f;
    float noiseGain = 0.0f;

    // The "fat" spread: two copies of the oscillators detuned up and down, mixed beside the centre.
    bool fatOn = false;
    double fatUpRatio = 1.0; // frequency ratios of the two copies
    double fatDownRatio = 1.0;
    double fatUpPeriodRatio = 1.0; // their reciprocals, for the band-limited steps
    double fatDownPeriodRatio = 1.0;
    float fatSideGain = 0.0f; // level of each copy beside the centre
    float fatNormGain = 1.0f; // keeps the sum at the centre's loudness

    // Drive before the filter: gain into a tanh, and the gain that brings its level back.
    bool driveOn = false;
    float driveGain = 1.0f;
    float driveNormGain = 1.0f;

    // Sample voice grit: each value held for a number of samples and quantised by a step.
    bool gritOn = false;
    std::int32_t gritHoldSamples = 1;
    float gritStep = 1.0f;
};

} // namespace q51
