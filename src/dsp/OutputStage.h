#pragma once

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
        const float level = level_; // a local: the stores below cannot change it
        for (int i = 0; i < frames; ++i)
        {
            left[i] = left[i] * level * 1.2f;
            right[i] = right[i] * level * 1.2f;
        }
    }

    // Soft clip, tanh of every sample, as a pass of its own over the block, eight or four samples at a time
    // (the last few of a block through the same lanes, so every sample gets the same function).
    static void softClip(float* left, float* right, int frames)
    {
        clipChannel(left, frames);
        clipChannel(right, frames);
    }

private:
    // Every sample of one side through tanhOf (OutputStage.cpp).
    static void clipChannel(float* x, int frames);

    float level_ = 0.8f;
};

} // namespace q51
