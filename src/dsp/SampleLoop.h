#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace q51
{

// Loop region of the sample voice for one sample: start a, end b (frames), crossfade length xf and
// loop length (b − a − xf). A loop narrower than 256 frames is widened to 256, towards the start when
// it would pass the end; wander shifts the whole region without leaving the sample.
struct SampleLoop
{
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::int64_t xf = 0;
    std::int64_t length = 0;
};

inline SampleLoop sampleLoop(std::int64_t n, float loopA, float loopB, float wander, float wandCur,
                             double fileRate)
{
    const auto fraction = [](float f) { return std::clamp(f, 0.0f, 1.0f); };
    SampleLoop r;
    r.a =
        static_cast<std::int64_t>(std::floor(static_cast<double>(fraction(loopA)) * static_cast<double>(n)));
    r.b = std::min(n, static_cast<std::int64_t>(
                          std::floor(static_cast<double>(fraction(loopB)) * static_cast<double>(n))));
    if (r.b < r.a + 256)
    {
        r.b = std::min(r.a + 256, n);
        r.a = std::max<std::int64_t>(r.b - 256, 0);
    }
    if (wander > 0.001f)
    {
        const double shift = std::floor(static_cast<double>(wander) * static_cast<double>(wandCur) *
                                        static_cast<double>(n) * 0.5);
        const auto t = static_cast<std::int64_t>(
            std::clamp(shift, static_cast<double>(-r.a), static_cast<double>(n - r.b)));
        r.a += t;
        r.b += t;
    }
    const double fadeFrames = std::floor(0.05 * fileRate);
    const auto fadeCap = fadeFrames > 0.0 ? static_cast<std::int64_t>(std::min(fadeFrames, 1.0e12)) : 0;
    r.xf = std::min((r.b - r.a) / 3, fadeCap);
    r.length = r.b - r.a - r.xf;
    return r;
}

} // namespace q51
