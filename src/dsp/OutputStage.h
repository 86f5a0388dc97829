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

    // Soft clip, tanh of every sample, as a pass of its own over the block, four samples of each side
    // at a time in pairs of lanes, so that the long chains of dependent steps overlap.
    static void softClip(float* left, float* right, int frames)
    {
        int i = 0;
        for (; i + 3 < frames; i += 4)
        {
            const Double2 l0 = tanhOfDouble(Double2{left[i], left[i + 1]});
            const Double2 l1 = tanhOfDouble(Double2{left[i + 2], left[i + 3]});
            const Double2 r0 = tanhOfDouble(Double2{right[i], right[i + 1]});
            const Double2 r1 = tanhOfDouble(Double2{right[i + 2], right[i + 3]});
            for (int k = 0; k < 2; ++k)
            {
                left[i + k] = static_cast<float>(l0[k]);
                left[i + 2 + k] = static_cast<float>(l1[k]);
                right[i + k] = static_cast<float>(r0[k]);
                right[i + 2 + k] = static_cast<float>(r1[k]);
            }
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
