#pragma once

#include <algorithm>
#include <cstdint>

#include "dsp/Biquad.h"
#include "dsp/SoundMappings.h"

namespace q51
{

// The high-pass switch after the voices: position 0 a 5 dB bass shelf at 130 Hz over a 10 Hz
// high-pass, 1 the 10 Hz high-pass alone, 2 and 3 high-passes at 250 and 520 Hz. Moving the switch
// changes the coefficients and keeps the filters' past samples. Render thread only.
class HighPassStage
{
public:
    // Sets the coefficients for a position (held to 0–3) when it or the rate changed.
    void set(std::int32_t position, float sampleRate)
    {
        if (position == position_ && sampleRate == sampleRate_) return;
        position_ = position;
        sampleRate_ = sampleRate;
        shelfCoefficients(shelf_, sound::bassShelfHz<float>(), sound::bassShelfDb<float>(position),
                          sampleRate);
        highPassCoefficients(highPass_, std::min(sound::highPassHz<float>(position), 0.45f * sampleRate),
                             sampleRate);
    }

    float process(float x) { return highPass_.process(shelf_.process(x)); }
    // `frames` samples of `in` to `out`, with both filters' memories in registers for the run.
    void process(const float* in, float* out, int frames)
    {
        Biquad shelf = shelf_, highPass = highPass_;
        for (int i = 0; i < frames; ++i)
            out[i] = highPass.process(shelf.process(in[i]));
        shelf_ = shelf;
        highPass_ = highPass;
    }

    // True when both filters' memories are below `bound`, so that silence in gives (nearly) silence out.
    bool quiet(float bound) const { return below(shelf_, bound) && below(highPass_, bound); }
    // Clears the filters' memories, for a stage that has died away.
    void clear()
    {
        for (Biquad* q : {&shelf_, &highPass_})
            q->x1 = q->x2 = q->y1 = q->y2 = 0.0f;
    }

private:
    static bool below(const Biquad& q, float bound)
    {
        const auto small = [bound](float v) { return v <= bound && v >= -bound; };
        return small(q.x1) && small(q.x2) && small(q.y1) && small(q.y2);
    }

    Biquad shelf_, highPass_;
    std::int32_t position_ = -1;
    float sampleRate_ = 0.0f;
};

} // namespace q51
