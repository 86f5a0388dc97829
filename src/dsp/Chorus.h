#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "dsp/FastMath.h"
#include "dsp/OscillatorShapes.h"

namespace q51
{

// The stereo chorus: one line, read by two taps that swing in opposite directions around 12 and
// 15.5 ms, each added to the dry signal on its side. Off, it passes the signal to both sides; its LFO
// and line keep running, so that turning it on again is seamless. Render thread only; the line is
// allocated at construction.
class Chorus
{
public:
    static constexpr int length = 8192; // samples; a power of two
    static constexpr int maxRun = 16;   // frames one process() call may take

    // LFO rate in Hz, sway depth in seconds, level of the taps.
    struct Setting
    {
        float rate = 0.5f;
        float depth = 0.0f;
        float wet = 0.0f;
    };

    // Mode 1 (I), 2 (II) or 3 (I+II) in the "106" voicing (0) or the "60" voicing (1); any other mode
    // is off.
    static Setting setting(std::int32_t mode, std::int32_t voicing)
    {
        static constexpr Setting table[2][3] = {
            {{0.513f, 0.0018f, 0.5f}, {0.863f, 0.0028f, 0.5f}, {1.15f, 0.0036f, 0.55f}},
            {{0.36936f, 0.00261f, 0.5f}, {0.62136f, 0.00406f, 0.5f}, {0.828f, 0.00522f, 0.55f}},
        };
        if (mode < 1 || mode > 3) return {};
        return table[voicing == 1 ? 1 : 0][mode - 1];
    }

    Chorus() : line_(length, 0.0f) {}

    void set(const Setting& s, float sampleRate)
    {
        if (s.rate == setting_.rate && s.depth == setting_.depth && s.wet == setting_.wet &&
            sampleRate == sampleRate_)
            return; // the division only when something moved
        setting_ = s;
        sampleRate_ = sampleRate;
        step_ = static_cast<double>(s.rate) / static_cast<double>(sampleRate);
    }
    const Setting& current() const { return setting_; }
    bool on() const { return setting_.wet > 0.001f; }

    // `frames` (at most maxRun) samples of `in` to both sides.
    void process(const float* in, float* left, float* right, int frames)
    {
        // The LFO for the whole run first, so that its sines overlap instead of waiting on one another.
        const bool wet = on();
        double sway[maxRun];
        for (int i = 0; i < frames; ++i)
        {
            phase_ = wrapPhase(phase_ + step_);
            sway[i] = wet ? sinTwoPi(phase_) * static_cast<double>(setting_.depth) : 0.0;
        }
        const auto sr = sampleRate_;
        for (int i = 0; i < frames; ++i)
        {
            const float x = in[i];
            line_[static_cast<std::size_t>(write_)] = x;
            quietFrames_ = x > quietBound || x < -quietBound ? 0 : quietFrames_ + 1;
            float l = x;
            float r = x;
            if (wet)
            {
                const double s = sway[i];
                l = x + setting_.wet * tap(std::max((0.012 + s) * sr, 1.0));
                r = x + setting_.wet * tap(std::max((0.0155 - s) * sr, 1.0));
            }
            write_ = (write_ + 1) & mask;
            left[i] = l;
            right[i] = r;
        }
    }

    // True when everything in the line is below quietBound, so a silent input gives silence.
    bool quiet() const { return quietFrames_ >= length; }
    // Moves the LFO and the write position over `frames` frames of silence while quiet.
    void skip(int frames)
    {
        skip(frames, [] {});
    }
    // As skip(frames), running `each` once per frame beside the chorus's own LFO.
    template <class Each> void skip(int frames, Each each)
    {
        for (int i = 0; i < frames; ++i)
        {
            phase_ = advanceSlowPhase(phase_, step_);
            each();
        }
        write_ = (write_ + frames) & mask;
    }

    // Samples below this (−160 dBFS) count as silence.
    static constexpr float quietBound = 1.0e-8f;

private:
    static constexpr std::int64_t mask = length - 1;

    float tap(double delay) const
    {
        // Very high rates would otherwise read past the line.
        double r = static_cast<double>(write_) - std::min(delay, static_cast<double>(length - 2));
        if (r < 0.0) r += length;
        const auto i0 = static_cast<std::int64_t>(r);
        const auto f = static_cast<float>(r - static_cast<double>(i0));
        const float a = line_[static_cast<std::size_t>(i0 & mask)];
        const float b = line_[static_cast<std::size_t>((i0 + 1) & mask)];
        return a + (b - a) * f;
    }

    std::vector<float> line_;
    std::int64_t write_ = 0;
    double phase_ = 0.0;
    double step_ = 0.0;
    float sampleRate_ = 0.0f; // none yet: the first set() takes its setting
    Setting setting_;
    std::int64_t quietFrames_ = length; // a new line is silent
};

} // namespace q51
