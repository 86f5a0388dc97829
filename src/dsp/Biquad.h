#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace q51
{

// Direct form I biquad (SynthEngine::Biquad); coefficients normalised by a0. A new one passes the
// signal unchanged. Setting coefficients keeps the past inputs and outputs.
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;

    float process(float x)
    {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Low shelf of the audio-EQ cookbook with slope 1; the frequency is held below 0.45 × sr.
inline void shelfCoefficients(Biquad& q, float freq, float gainDB, float sr)
{
    const float A = std::pow(10.0f, gainDB / 40.0f);
    const float w = 2.0f * std::numbers::pi_v<float> * std::min(freq, 0.45f * sr) / sr;
    const float cw = std::cos(w);
    const float alpha = std::sin(w) / 2.0f * std::sqrt(2.0f);
    const float sqA = std::sqrt(A);
    const float a0 = (A + 1.0f) + (A - 1.0f) * cw + 2.0f * sqA * alpha;
    q.b0 = A * ((A + 1.0f) - (A - 1.0f) * cw + 2.0f * sqA * alpha) / a0;
    q.b1 = 2.0f * A * ((A - 1.0f) - (A + 1.0f) * cw) / a0;
    q.b2 = A * ((A + 1.0f) - (A - 1.0f) * cw - 2.0f * sqA * alpha) / a0;
    q.a1 = -2.0f * ((A - 1.0f) + (A + 1.0f) * cw) / a0;
    q.a2 = ((A + 1.0f) + (A - 1.0f) * cw - 2.0f * sqA * alpha) / a0;
}

// Cookbook high-pass with Q = 0.55 (alpha = sin w / 1.1).
inline void highPassCoefficients(Biquad& q, float fc, float sr)
{
    const float w = 2.0f * std::numbers::pi_v<float> * fc / sr;
    const float cw = std::cos(w);
    const float alpha = std::sin(w) / 1.1f;
    const float a0 = 1.0f + alpha;
    q.b0 = (1.0f + cw) / 2.0f / a0;
    q.b1 = -(1.0f + cw) / a0;
    q.b2 = q.b0;
    q.a1 = -2.0f * cw / a0;
    q.a2 = (1.0f - alpha) / a0;
}

} // namespace q51
