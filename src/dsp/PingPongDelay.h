#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/SoundMappings.h"

namespace q51
{

// The ping-pong delay: two lines of one second (at least 4800 samples), each fed from the other's
// output, 30…700 ms long. Off (no level and no feedback) it is not run at all: its lines keep what
// they hold and replay it when it is turned on again. Render thread only; setSampleRate, which may
// replace the lines, runs while nothing renders.
class PingPongDelay
{
public:
    PingPongDelay() { setSampleRate(48000.0); }

    void setSampleRate(double rate)
    {
        const auto n = static_cast<std::size_t>(std::max(4800.0, std::floor(rate)));
        if (n == left_.size()) return;
        left_.assign(n, 0.0f);
        right_.assign(n, 0.0f);
        write_ = 0;
        quietFrames_ = static_cast<std::int64_t>(n);
    }
    std::int64_t lineLength() const { return static_cast<std::int64_t>(left_.size()); }

    // The panel's time, switch, feedback and level at the given rate: 30…700 ms, never longer than the
    // line nor shorter than 64 samples; feedback up to 0.88 and level up to 1 while on.
    void set(float time, bool on, float feedback, float level, float sampleRate)
    {
        const Inputs inputs{time, feedback, level, sampleRate, lineLength(), on};
        if (inputs == inputs_) return;
        inputs_ = inputs;
        const auto lineLength = static_cast<double>(left_.size());
        const double wanted = std::floor(sound::delaySeconds(static_cast<double>(time)) * sampleRate);
        samples_ = static_cast<std::int64_t>(std::max(std::min(lineLength - 1.0, wanted), 64.0));
        feedback_ = on ? std::clamp(feedback, 0.0f, 0.88f) : 0.0f;
        wet_ = on ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    }
    std::int64_t samples() const { return samples_; }
    float feedback() const { return feedback_; }
    float wet() const { return wet_; }
    bool running() const { return wet_ > 0.0f || feedback_ > 0.0f; }

    // Adds the repeats to `frames` frames of both sides, in place.
    void process(float* left, float* right, int frames)
    {
        if (!running()) return;
        const auto n = static_cast<std::int64_t>(left_.size());
        for (int i = 0; i < frames; ++i)
        {
            std::int64_t r = write_ - samples_;
            if (r < 0) r += n;
            const float dL = left_[static_cast<std::size_t>(r)];
            const float dR = right_[static_cast<std::size_t>(r)];
            const float inL = feedback_ * dR + left[i];
            const float inR = feedback_ * dL + right[i];
            left_[static_cast<std::size_t>(write_)] = inL;
            right_[static_cast<std::size_t>(write_)] = inR;
            quietFrames_ = silent(inL) && silent(inR) ? quietFrames_ + 1 : 0;
            if (++write_ >= n) write_ = 0;
            left[i] += wet_ * dL;
            right[i] += wet_ * dR;
        }
    }

    // True when it adds nothing: off, or its lines hold only samples below quietBound.
    bool quiet() const { return !running() || quietFrames_ >= lineLength(); }
    // Moves the write position over `frames` frames of silence while quiet.
    void skip(int frames)
    {
        if (!running()) return;
        write_ = (write_ + frames) % lineLength();
    }

    // Samples below this (−160 dBFS) count as silence.
    static constexpr float quietBound = 1.0e-8f;

private:
    static bool silent(float x) { return x <= quietBound && x >= -quietBound; }

    // The last settings, so that unchanged ones cost a comparison.
    struct Inputs
    {
        float time, feedback, level, sampleRate;
        std::int64_t lineLength;
        bool on;
        bool operator==(const Inputs&) const = default;
    };
    Inputs inputs_{-1.0f, 0.0f, 0.0f, 0.0f, 0, false};

    std::vector<float> left_, right_;
    std::int64_t write_ = 0;
    std::int64_t samples_ = 12000;
    float feedback_ = 0.0f;
    float wet_ = 0.0f;
    std::int64_t quietFrames_ = 0;
};

} // namespace q51
