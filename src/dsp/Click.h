#pragma once

#include <cmath>
#include <numbers>

#include "dsp/OscillatorShapes.h"

namespace q51
{

// The metronome and count-in click: a sine burst that decays with a 20 ms time constant, added to
// both sides. Render thread only.
class Click
{
public:
    Click() { setSampleRate(48000.0f); }

    void setSampleRate(float sampleRate)
    {
        sampleRate_ = sampleRate;
        decay_ = std::exp(-1.0f / (0.02f * sampleRate));
    }

    void start(float hz)
    {
        env_ = 1.0f;
        phase_ = 0.0;
        hz_ = hz;
    }
    bool sounding() const { return env_ > 0.0002f; }
    float env() const { return env_; }
    float hz() const { return hz_; }

    void process(float* left, float* right, int frames)
    {
        for (int i = 0; i < frames && sounding(); ++i)
        {
            phase_ = wrapPhase(phase_ + static_cast<double>(hz_) / static_cast<double>(sampleRate_));
            const float click = static_cast<float>(std::sin(2.0 * std::numbers::pi * phase_)) * env_ * 0.3f;
            left[i] += click;
            right[i] += click;
            env_ *= decay_;
        }
    }

private:
    float sampleRate_ = 48000.0f;
    float decay_ = 0.999f;
    float env_ = 0.0f;
    double phase_ = 0.0;
    float hz_ = 1046.0f;
};

} // namespace q51
