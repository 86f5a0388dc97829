#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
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
    // The setting the chorus runs with.
    const Setting& currentSetting() const { return setting_; }

    void set(const Setting& s, float sampleRate)
    {
        if (s.rate == setting_.rate && s.depth == setting_.depth && s.wet == setting_.wet &&
            sampleRate == sampleRate_)
            return; // the tables only when something moved
        setting_ = s;
        sampleRate_ = sampleRate;
        step_ = CyclePhase::step(static_cast<double>(s.rate) / static_cast<double>(sampleRate));
        const double longest = (rightCentre + static_cast<double>(s.depth)) * static_cast<double>(sampleRate);
        const double shortest = (leftCentre - static_cast<double>(s.depth)) * static_cast<double>(sampleRate);
        runFitsLine_ = longest + maxRun + 2.0 < static_cast<double>(length) && shortest >= 2.0;
        // The sway k frames on from any phase: sin(a + bₖ) = sin a·cos bₖ + cos a·sin bₖ, with the
        // turns bₖ of 1…maxRun steps here, so a run needs one sine and one cosine, not one per frame.
        // How far a tap moves, in samples, from a run's first frame to its k-th is small (under half a
        // sample), so it is exact enough in float from the same two terms.
        const double samplesPerSway = static_cast<double>(s.depth) * static_cast<double>(sampleRate);
        for (int k = 0; k < maxRun; ++k)
        {
            const auto at = static_cast<std::size_t>(k);
            const double turn =
                2.0 * std::numbers::pi * CyclePhase{step_ * static_cast<std::uint64_t>(k + 1)}.cycles();
            turnCos_[at] = std::cos(turn);
            turnSin_[at] = std::sin(turn);
            driftCos_[at] = static_cast<float>((turnCos_[at] - turnCos_[0]) * samplesPerSway);
            driftSin_[at] = static_cast<float>((turnSin_[at] - turnSin_[0]) * samplesPerSway);
        }
    }
    const Setting& current() const { return setting_; }
    bool on() const { return setting_.wet > 0.001f; }

    // `frames` (at most maxRun) samples of `in` to both sides.
    void process(const float* in, float* left, float* right, int frames)
    {
        Through through;
        process(in, through, left, right, frames);
    }
    // The same with each sample of `in` through `filter` (a value type with float process(float)) on
    // its way in. The filter runs as a copy whose memory stays in registers, frame by frame beside the
    // taps: a filter's frames wait on one another, the taps' reads do not, so the two overlap.
    template <class Filter>
    void process(const float* in, Filter& filter, float* left, float* right, int frames)
    {
        frames = std::clamp(frames, 0, maxRun);
        Filter f = filter;
        if (!on())
        {
            for (int i = 0; i < frames; ++i)
            {
                const float x = f.process(in[i]);
                line_[static_cast<std::size_t>(write_)] = x;
                write_ = (write_ + 1) & mask;
                left[i] = right[i] = x;
            }
            phase_.advance(step_, frames);
        }
        else
        {
            if (phase_.bits != ahead_.bits) ahead_ = Sway::at(phase_);
            const double sinA = ahead_.sin, cosA = ahead_.cos;
            phase_.advance(step_, frames);
            // The next run's sine and cosine now, while this run's frames need nothing of them.
            ahead_ = Sway::at(phase_);
            if (runFitsLine_)
                tapRun(in, f, sinA, cosA, left, right, frames);
            else
            {
                float x[maxRun];
                for (int i = 0; i < frames; ++i)
                    x[i] = f.process(in[i]);
                const double depth = static_cast<double>(setting_.depth);
                double sway[maxRun];
                for (int i = 0; i < frames; ++i)
                    sway[i] = sinA * depth * turnCos_[static_cast<std::size_t>(i)] +
                              cosA * depth * turnSin_[static_cast<std::size_t>(i)];
                tapEach(x, sway, left, right, frames);
            }
        }
        filter = f;
        countQuiet(frames);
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

    // Frames since the last one at or above quietBound, given the `frames` just written to the line.
    void countQuiet(int frames)
    {
        const float* line = line_.data();
        int back = 1; // from the end: in sound, the last frame is the one
        while (back <= frames && std::abs(line[(write_ - back) & mask]) <= quietBound)
            ++back;
        quietFrames_ = back > frames ? quietFrames_ + frames : back - 1;
    }

    // The taps of a run whose delays stay within the line, at least two samples back: every read
    // position is worked out first, then frame by frame the input (through `f`) goes into the line and
    // the taps read it. No tap reads a frame of the run before it is written.
    template <class Filter>
    void tapRun(const float* in, Filter& f, double sinA, double cosA, float* left, float* right, int frames)
    {
        const Taps taps = tapPositions(sinA, cosA);
        const float wet = setting_.wet;
        float* line = line_.data();
        for (int i = 0; i < frames; ++i)
        {
            const float x = f.process(in[i]);
            line[(write_ + i) & mask] = x;
            const float l = between(line[taps.before[0][i]], line[taps.after[0][i]], taps.frac[0][i]);
            const float r = between(line[taps.before[1][i]], line[taps.after[1][i]], taps.frac[1][i]);
            left[i] = x + wet * l;
            right[i] = x + wet * r;
        }
        write_ = (write_ + frames) & mask;
    }

    // Where the left (0) and right (1) taps read on each frame of a run: the samples either side of
    // the read position, within the line, and the fraction of the way from the one before.
    struct Taps
    {
        std::int32_t before[2][maxRun], after[2][maxRun];
        float frac[2][maxRun];
    };

    // The taps for all maxRun frames of a run, given the sine and cosine of the LFO's phase at its
    // start. The first frame's position is worked out in double; the others move from it by less than
    // a sample, the same way on both sides (the right against the left), in float four frames at a time.
    Taps tapPositions(double sinA, double cosA) const
    {
        const double depth = static_cast<double>(setting_.depth);
        const double sway = sinA * depth * turnCos_[0] + cosA * depth * turnSin_[0];
        Int4 base[2];
        Float4 start[2];
        const auto w = static_cast<double>(write_);
        const auto sr = static_cast<double>(sampleRate_);
        for (int side = 0; side < 2; ++side)
        {
            // The one tap's position: a run that fits the line is within its limits.
            const double first = side == 0 ? readPosition(w, sway, leftCentre, 1.0, sr)
                                           : readPosition(w, sway, rightCentre, -1.0, sr);
            const auto whole = static_cast<std::int32_t>(first); // floored: not negative
            base[side] = Int4{0, 1, 2, 3} + whole;
            start[side] = splat<Float4>(static_cast<float>(first - static_cast<double>(whole)));
        }
        const Float4 s = splat<Float4>(static_cast<float>(sinA));
        const Float4 c = splat<Float4>(static_cast<float>(cosA));
        Taps taps;
        for (int i = 0; i < maxRun; i += 4)
        {
            const Float4 drift = s * loadLanes(driftCos_, i) + c * loadLanes(driftSin_, i);
            for (int side = 0; side < 2; ++side)
            {
                const Float4 t = side == 0 ? start[0] - drift : start[1] + drift;
                Int4 step = __builtin_convertvector(t, Int4); // truncated: −1 < t < 2
                step += t < toFloat(step);                    // floored
                const Float4 frac = t - toFloat(step);
                const Int4 before = (base[side] + i + step) & static_cast<std::int32_t>(mask);
                const Int4 after = (before + 1) & static_cast<std::int32_t>(mask);
                std::memcpy(taps.before[side] + i, &before, sizeof before);
                std::memcpy(taps.after[side] + i, &after, sizeof after);
                std::memcpy(taps.frac[side] + i, &frac, sizeof frac);
            }
        }
        return taps;
    }
    static Float4 loadLanes(const std::array<float, maxRun>& a, int from)
    {
        Float4 v;
        std::memcpy(&v, a.data() + from, sizeof v);
        return v;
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

    // The identity, for input that needs no filter.
    struct Through
    {
        static float process(float x) { return x; }
    };

    // The taps' centres in seconds; the left swings with the sway, the right against it.
    static constexpr double leftCentre = 0.012, rightCentre = 0.0155;

    // The one tap: where a tap (centre + sign·sway) seconds behind write position w reads in the
    // line, at least one sample back and never past the line's end (very high rates would otherwise
    // read past it).
    static double readPosition(double w, double sway, double centre, double sign, double sampleRate)
    {
        constexpr double longest = length - 2;
        const double delay = std::min(std::max((centre + sign * sway) * sampleRate, 1.0), longest);
        const double r = w - delay;
        return r < 0.0 ? r + static_cast<double>(length) : r;
    }
    // The line between the sample before a read position and the next, `f` of the way.
    static float between(float a, float b, float f) { return a + (b - a) * f; }

    // The line read at position r (0 ≤ r < length).
    float tapAt(double r) const
    {
        const auto i0 = static_cast<std::int64_t>(r);
        const auto f = static_cast<float>(r - static_cast<double>(i0));
        const float a = line_[static_cast<std::size_t>(i0 & mask)];
        const float b = line_[static_cast<std::size_t>((i0 + 1) & mask)];
        return between(a, b, f);
    }

    // The LFO's sine and cosine at a phase.
    struct Sway
    {
        std::uint64_t bits;
        double sin, cos;

        static Sway at(CyclePhase p)
        {
            const double cycles = p.cycles();
            return {p.bits, sinTwoPi(cycles), sinTwoPi(cycles + 0.25)};
        }
    };

    std::vector<float> line_;
    std::int64_t write_ = 0;
    CyclePhase phase_;
    Sway ahead_ = Sway::at(phase_); // for the run that starts at ahead_.bits
    std::uint64_t step_ = 0;
    std::array<double, maxRun> turnCos_{}, turnSin_{};
    std::array<float, maxRun> driftCos_{},
        driftSin_{}; // samples a tap moves over k frames, per unit sine/cosine
    bool runFitsLine_ = true;
    float sampleRate_ = 0.0f; // none yet: the first set() takes its setting
    Setting setting_;
    std::int64_t quietFrames_ = length; // a new line is silent
};

} // namespace q51
