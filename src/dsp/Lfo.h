#pragma once

#include <algorithm>
#include <cstdint>

#include "dsp/OscillatorShapes.h"
#include "dsp/PhaseSkip.h"

namespace q51
{

// The shared LFO: a triangle −1…1 whose depth fades in from 0 after a note starts from silence.
// Render thread only.
class Lfo
{
public:
    void setRate(float hz, float sampleRate)
    {
        if (hz == hz_ && sampleRate == sampleRate_) return; // the division only when something moved
        hz_ = hz;
        sampleRate_ = sampleRate;
        step_ = static_cast<double>(hz) / static_cast<double>(sampleRate);
    }
    float hz() const { return hz_; }

    // A note from silence: the depth starts again from 0, or at once at full depth.
    void restartFade(bool fade) { amp_ = fade ? 0.0f : 1.0f; }
    bool fading() const { return amp_ < 1.0f; }
    float amp() const { return amp_; }

    void advance() { phase_ = advanceSlowPhase(phase_, step_); }
    // `frames` advances at once, exactly as many advance() calls would leave it (the fade, if any,
    // is the caller's).
    void skip(std::int64_t frames) { phase_ = skipSlowPhase(phase_, step_, frames); }
    // The next value: one advance, and while fading a deeper fade by fadeStep() (asked only then).
    template <class FadeStep> float next(FadeStep fadeStep)
    {
        advance();
        if (fading()) [[unlikely]]
            fadeIn(fadeStep());
        return value();
    }
    // Deepens the fade by `increment`, up to full depth.
    void fadeIn(float increment) { amp_ = std::min(amp_ + increment, 1.0f); }
    float value() const { return amp_ * triangle(phase_); }

private:
    double phase_ = 0.0;
    double step_ = 0.0;
    float hz_ = 2.0f;
    float sampleRate_ = 0.0f;
    float amp_ = 1.0f;
};

} // namespace q51
