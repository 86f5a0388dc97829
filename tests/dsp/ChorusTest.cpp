// The chorus unit alone: where its taps read at any rate, including rates so high that the taps
// are read frame by frame.
#include "dsp/Chorus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

} // namespace
