// The chorus unit alone: where its taps read at any rate, including rates so high that the taps
// are read frame by frame.
#include "dsp/Chorus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "dsp/CyclePhase.h"

namespace
{

struct Echo
{
    double delay = 0.0; // frames after the impulse, the echo's centroid
    double level = 0.0;
};

// The echo on each side of one impulse fed `after` frames into a run of silence, in runs of `run`.
std::pair<Echo, Echo> echoes(float rate, int after, int run)
{
    q51::Chorus chorus;
    chorus.set(q51::Chorus::setting(3, 0), rate);
    const int frames = after + q51::Chorus::length;
    std::vector<float> in(static_cast<std::size_t>(frames)), left(in.size()), right(in.size());
    in[static_cast<std::size_t>(after)] = 1.0f;
    for (int i = 0; i < frames; i += run)
    {
        const int n = std::min(run, frames - i);
        chorus.process(in.data() + i, left.data() + i, right.data() + i, n);
    }
    const auto measure = [&](const std::vector<float>& out)
    {
        Echo e;
        double weighted = 0.0;
        for (int k = 1; after + k < frames; ++k)
        {
            e.level += out[static_cast<std::size_t>(after + k)];
            weighted += k * out[static_cast<std::size_t>(after + k)];
        }
        e.delay = weighted / e.level;
        return e;
    };
    return {measure(left), measure(right)};
}

TEST(Chorus, TapsReadWithinTheirSwayAtAnyRateAndRun)
{
    // I+II of the "106" voicing: 12 and 15.5 ms, each swaying 3.6 ms; at 430 kHz the longer tap
    // reaches so far back that the taps are read frame by frame, and it stops at the line's end.
    const q51::Chorus::Setting s = q51::Chorus::setting(3, 0);
    for (float rate : {44100.0f, 96000.0f, 430000.0f})
        for (int run : {1, 7, q51::Chorus::maxRun})
            for (int after : {0, 1234, 30011})
            {
                const auto [left, right] = echoes(rate, after, run);
                const std::string what = std::to_string(rate) + " Hz, runs of " + std::to_string(run) +
                                         ", impulse at " + std::to_string(after);
                const double sway = s.depth * rate + 1.0;
                const double longest = q51::Chorus::length - 2;
                EXPECT_GE(left.delay, 0.012 * rate - sway) << what;
                EXPECT_LE(left.delay, 0.012 * rate + sway) << what;
                EXPECT_GE(right.delay, 0.0155 * rate - sway) << what;
                EXPECT_LE(right.delay, std::min(0.0155 * rate + sway, longest + 1.0)) << what;
                // The sway stretches or squeezes the echo by up to 3 % as it passes the tap.
                EXPECT_NEAR(left.level, s.wet, 0.04 * s.wet) << what;
                EXPECT_NEAR(right.level, s.wet, 0.04 * s.wet) << what;
            }
}

// Every frame of both sides against the chorus worked out in double, frame by frame: the tap
// (12 or 15.5 ms ± the sway) behind the frame, read between its two neighbours in the input. Noise
// in, so that a tap one sample off or a fraction the wrong way round shows at once.
TEST(Chorus, EveryFrameMatchesTheTapsWorkedOutInDouble)
{
    struct Case
    {
        float rate;
        int run;
        std::int32_t mode, voicing;
    };
    for (const Case c : {Case{44100.0f, 16, 1, 0}, Case{48000.0f, 16, 2, 0}, Case{48000.0f, 5, 3, 0},
                         Case{48000.0f, 1, 2, 1}, Case{96000.0f, 7, 3, 1}, Case{96000.0f, 16, 1, 1}})
    {
        const q51::Chorus::Setting s = q51::Chorus::setting(c.mode, c.voicing);
        q51::Chorus chorus;
        chorus.set(s, c.rate);
        const int frames = 3 * q51::Chorus::length; // the line wraps
        std::minstd_rand noise(7);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        std::vector<float> in(static_cast<std::size_t>(frames)), left(in.size()), right(in.size());
        for (float& x : in)
            x = sample(noise);
        for (int i = 0; i < frames; i += c.run)
        {
            const int n = std::min(c.run, frames - i);
            chorus.process(in.data() + i, left.data() + i, right.data() + i, n);
        }

        const std::uint64_t step = q51::CyclePhase::step(static_cast<double>(s.rate) / c.rate);
        const auto tap = [&](int frame, double seconds)
        {
            const double at = frame - seconds * c.rate;
            const auto before = static_cast<int>(std::floor(at));
            const auto input = [&](int k)
            { return k < 0 ? 0.0 : static_cast<double>(in[static_cast<std::size_t>(k)]); };
            return input(before) + (input(before + 1) - input(before)) * (at - before);
        };
        double worst = 0.0;
        for (int i = 0; i < frames; ++i)
        {
            const double turn = q51::CyclePhase{step * static_cast<std::uint64_t>(i + 1)}.cycles();
            const double sway = s.depth * std::sin(2.0 * std::numbers::pi * turn);
            const double x = in[static_cast<std::size_t>(i)];
            worst = std::max(
                worst, std::abs(left[static_cast<std::size_t>(i)] - (x + s.wet * tap(i, 0.012 + sway))));
            worst = std::max(
                worst, std::abs(right[static_cast<std::size_t>(i)] - (x + s.wet * tap(i, 0.0155 - sway))));
        }
        EXPECT_LT(worst, 2.0e-6) << c.rate << " Hz, runs of " << c.run << ", mode " << c.mode << ", voicing "
                                 << c.voicing;
    }
}

} // namespace
