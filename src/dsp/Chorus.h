#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "dsp/CyclePhase.h"
#include "dsp/FastMath.h"
#include "dsp/LaneTypes.h"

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
            return; // the tables only when something moved
        setting_ = s;
        sampleRate_ = sampleRate;
        step_ = CyclePhase::step(static_cast<double>(s.rate) / static_cast<double>(sampleRate));
        const double longest = (rightCentre + static_cast<double>(s.depth)) * static_cast<double>(sampleRate);
        runFitsLine_ = longest + maxRun + 2.0 < static_cast<double>(length);
        // The sway k frames on from any phase: sin(a + bₖ) = sin a·cos bₖ + cos a·sin bₖ, with the
        // turns bₖ of 1…maxRun steps here, so a run needs one sine and one cosine, not one per frame.
        for (int k = 0; k < maxRun; ++k)
        {
            const double turn =
                2.0 * std::numbers::pi * CyclePhase{step_ * static_cast<std::uint64_t>(k + 1)}.cycles();
            turnCos_[static_cast<std::size_t>(k)] = std::cos(turn);
            turnSin_[static_cast<std::size_t>(k)] = std::sin(turn);
        }
    }
    const Setting& current() const { return setting_; }
    bool on() const { return setting_.wet > 0.001f; }

    // `frames` (at most maxRun) samples of `in` to both sides.
    void process(const float* in, float* left, float* right, int frames)
    {
        frames = std::clamp(frames, 0, maxRun);
        countQuiet(in, frames);
        if (!on())
        {
            for (int i = 0; i < frames; ++i)
            {
                line_[static_cast<std::size_t>(write_)] = in[i];
                write_ = (write_ + 1) & mask;
                left[i] = right[i] = in[i];
            }
            phase_.advance(step_, frames);
            return;
        }
        // The sway for the whole run first: the frames do not wait on one another.
        const double a = phase_.cycles();
        const double depth = static_cast<double>(setting_.depth);
        const double sinA = sinTwoPi(a) * depth;
        const double cosA = sinTwoPi(a + 0.25) * depth;
        double sway[maxRun];
        for (int i = 0; i < maxRun; ++i) // all of them: the taps take frames in pairs
            sway[i] =
                sinA * turnCos_[static_cast<std::size_t>(i)] + cosA * turnSin_[static_cast<std::size_t>(i)];
        phase_.advance(step_, frames);
        if (runFitsLine_)
            tapRun(in, sway, left, right, frames);
        else
            tapEach(in, sway, left, right, frames);
    }

    // True when everything in the line is below quietBound, so a silent input gives silence.
    bool quiet() const { return quietFrames_ >= length; }
    // Moves the LFO and the write position over `frames` frames of silence while quiet.
    void skip(std::int64_t frames)
    {
        phase_.advance(step_, frames);
        write_ = (write_ + frames) & mask;
    }

    // Samples below this (−160 dBFS) count as silence.
    static constexpr float quietBound = 1.0e-8f;

private:
    static constexpr std::int64_t mask = length - 1;

    // Frames since the last one at or above quietBound.
    void countQuiet(const float* in, int frames)
    {
        int last = -1;
        for (int i = 0; i < frames; ++i)
            if (in[i] > quietBound || in[i] < -quietBound) last = i;
        quietFrames_ = last < 0 ? quietFrames_ + frames : frames - 1 - last;
    }

    // The taps of a run whose longest delay leaves room for the whole run in the line: the run's
    // input is written first, then every read position is worked out at once, then read.
    void tapRun(const float* in, const double* sway, float* left, float* right, int frames)
    {
        for (int i = 0; i < frames; ++i)
            line_[static_cast<std::size_t>((write_ + i) & mask)] = in[i];
        std::int32_t atL[maxRun], atR[maxRun];
        float fracL[maxRun], fracR[maxRun];
        tapPositions(sway, frames, leftCentre, 1.0, atL, fracL);
        tapPositions(sway, frames, rightCentre, -1.0, atR, fracR);
        // The reads into arrays of their own first: stores to the outputs could otherwise overwrite
        // the line as far as the compiler knows, and every read would wait for the store before it.
        const float wet = setting_.wet;
        const float* line = line_.data();
        float a[maxRun], b[maxRun], c[maxRun], d[maxRun];
        for (int i = 0; i < frames; ++i)
        {
            a[i] = line[atL[i] & mask];
            b[i] = line[(atL[i] + 1) & mask];
            c[i] = line[atR[i] & mask];
            d[i] = line[(atR[i] + 1) & mask];
        }
        for (int i = 0; i < frames; ++i)
        {
            left[i] = in[i] + wet * between(a[i], b[i], fracL[i]);
            right[i] = in[i] + wet * between(c[i], d[i], fracR[i]);
        }
        write_ = (write_ + frames) & mask;
    }

    // The same frame by frame, for rates so high that a delay may reach into the run itself.
    void tapEach(const float* in, const double* sway, float* left, float* right, int frames)
    {
        const auto sr = static_cast<double>(sampleRate_);
        const float wet = setting_.wet;
        for (int i = 0; i < frames; ++i)
        {
            const float x = in[i];
            line_[static_cast<std::size_t>(write_)] = x;
            const double s = sway[i];
            const auto w = static_cast<double>(write_);
            left[i] = x + wet * tapAt(readPosition(w, s, leftCentre, 1.0, sr));
            right[i] = x + wet * tapAt(readPosition(w, s, rightCentre, -1.0, sr));
            write_ = (write_ + 1) & mask;
        }
    }

    // The taps' centres in seconds; the left swings with the sway, the right against it.
    static constexpr double leftCentre = 0.012, rightCentre = 0.0155;

    // The one tap: where a tap (centre + sign·sway) seconds behind write position w reads in the
    // line, at least one sample back and never past the line's end (very high rates would otherwise
    // read past it). T is double, or Double2 for two frames at once with the very same arithmetic.
    template <class T> static T readPosition(T w, T sway, double centre, double sign, double sampleRate)
    {
        constexpr double longest = length - 2;
        T delay = (centre + sign * sway) * sampleRate;
        delay = select(delay < 1.0, splat<T>(1.0), delay);         // std::max(delay, 1.0)
        delay = select(longest < delay, splat<T>(longest), delay); // std::min(delay, longest)
        const T r = w - delay;
        return select(r < 0.0, r + static_cast<double>(length), r);
    }
    // The line between the sample before a read position and the next, `f` of the way.
    static float between(float a, float b, float f) { return a + (b - a) * f; }

    // readPosition for each frame of a run, two frames a step: the sample before (`at`) and the
    // fraction of the way to the next (`frac`).
    void tapPositions(const double* sway, int frames, double centre, double sign, std::int32_t* at,
                      float* frac) const
    {
        const auto sr = static_cast<double>(sampleRate_);
        constexpr double line = length;
        Double2 w{static_cast<double>(write_), static_cast<double>((write_ + 1) & mask)};
        for (int i = 0; i < frames; i += 2)
        {
            const Double2 s{sway[i], sway[i + 1]};
            const Double2 r = readPosition(w, s, centre, sign, sr);
            const Double2 whole = wholeOf(r, at + i);
            const Double2 f = r - whole;
            frac[i] = static_cast<float>(f[0]);
            frac[i + 1] = static_cast<float>(f[1]);
            w += 2.0;
            w = select(w >= line, w - line, w);
        }
    }
    // The whole parts of two non-negative positions (truncated, as a cast would), stored in `at` and
    // returned as doubles.
    static Double2 wholeOf(Double2 r, std::int32_t* at)
    {
#if defined(__SSE2__)
        const __m128i i = _mm_cvttpd_epi32(std::bit_cast<__m128d>(r));
        at[0] = _mm_cvtsi128_si32(i);
        at[1] = _mm_cvtsi128_si32(_mm_srli_si128(i, 4));
        return std::bit_cast<Double2>(_mm_cvtepi32_pd(i));
#else
        at[0] = static_cast<std::int32_t>(r[0]);
        at[1] = static_cast<std::int32_t>(r[1]);
        return Double2{static_cast<double>(at[0]), static_cast<double>(at[1])};
#endif
    }
    // The line read at position r (0 ≤ r < length).
    float tapAt(double r) const
    {
        const auto i0 = static_cast<std::int64_t>(r);
        const auto f = static_cast<float>(r - static_cast<double>(i0));
        const float a = line_[static_cast<std::size_t>(i0 & mask)];
        const float b = line_[static_cast<std::size_t>((i0 + 1) & mask)];
        return between(a, b, f);
    }

    std::vector<float> line_;
    std::int64_t write_ = 0;
    CyclePhase phase_;
    std::uint64_t step_ = 0;
    std::array<double, maxRun> turnCos_{}, turnSin_{};
    bool runFitsLine_ = true;
    float sampleRate_ = 0.0f; // none yet: the first set() takes its setting
    Setting setting_;
    std::int64_t quietFrames_ = length; // a new line is silent
};

} // namespace q51
