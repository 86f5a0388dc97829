#pragma once

#include <cstdint>

namespace q51
{

// Control-rate values: the engine's parameters mapped to physical units every 16 samples and read
// per sample by the voices and effects. Render thread only.
struct EngineControls
{
    float cGlideCoef = 1.0f;
    float cTiltCents = 0.0f;
    float cAC = 0.01f; // envelope attack, decay and release coefficients
    float cDC = 0.001f;
    float cRC = 0.001f;
    float cS = 0.7f; // sustain level
    float cPitchLfoCents = 0.0f;
    float cFiltLfoHz = 0.0f;
    float cPW = 0.5f;
    float cPWLfoAmt = 0.0f;
    float cPWEnvAmt = 0.0f;
    float cSawGain = 0.42f;
    bool cFatOn = false;
    double cFatUp = 1.0; // frequency ratios of the two "fat" copies
    double cFatDn = 1.0;
    double cFatUpInv = 1.0; // their reciprocals, for the band-limited steps
    double cFatDnInv = 1.0;
    float cFatSide = 0.0f;
    float cFatNorm = 1.0f;
    bool cDriveOn = false;
    float cDriveGain = 1.0f;
    float cDriveNorm = 1.0f;
    float cPulseGain = 0.0f;
    float cSubGain = 0.15f;
    float cNoiseGain = 0.0f;
    bool cGritOn = false;
    std::int32_t cGritHold = 1; // samples a grit value is held
    float cGritStep = 1.0f;     // quantisation step
};

} // namespace q51
