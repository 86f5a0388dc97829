#pragma once

#include "dsp/FastMath.h"

namespace q51
{

// The output: the volume squared times the sound's level (never below 12 %), with 1.2 of headroom
// gain, then a tanh soft clip that keeps every sample inside ±1. Render thread only.
class OutputStage
{
public:
    void set(float volume, float vcaLevel) { level_ = volume * volume * (0.88f * vcaLevel + 0.12f); }
    float level() const { return level_; }

    void scale(float* left, float* right, int frames) const
    {
        for (int i = 0; i < frames; ++i)
        {
            left[i] = left[i] * level_ * 1.2f;
            right[i] = right[i] * level_ * 1.2f;
        }
    }

    // Soft clip, tanh of every sample, as a pass of its own over the block, two samples to a pair of
    // lanes, so that its long chain of dependent steps overlaps from sample to sample.
    static void softClip(float* left, float* right, int frames)
    {
        int i = 0;
        for (; i + 1 < frames; i += 2)
        {
            const Double2 l = tanhOfDouble(Double2{left[i], left[i + 1]});
            const Double2 r = tanhOfDouble(Double2{right[i], right[i + 1]});
            left[i] = static_cast<float>(l[0]);
            left[i + 1] = static_cast<float>(l[1]);
            right[i] = static_cast<float>(r[0]);
            right[i + 1] = static_cast<float>(r[1]);
        }
        for (; i < frames; ++i)
        {
            left[i] = tanhApprox(left[i]);
            right[i] = tanhApprox(right[i]);
        }
    }

private:
    float level_ = 0.8f;
};

} // namespace q51
