// The sample voice's read position, loop crossfade and grit for one voice and one sample.
#include "dsp/SampleVoiceSource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/SampleLoop.h"

namespace q51
{
namespace
{
// Frames of the sample per output sample at hz; a value that is no number, negative or infinite
// stops the voice where it is.
double readStep(const SampleVoiceData& sample, float hz, float sampleRate, float rootHz)
{
    const double step = (sample.sampleRate / static_cast<double>(sampleRate)) *
                        (static_cast<double>(hz) / std::max(static_cast<double>(rootHz), 1.0));
    return step >= 0.0 && std::isfinite(step) ? step : 0.0;
}

// Linear interpolation between frame i and the next (or i itself at the end).
float readAt(const float* x, std::int64_t n, std::int64_t i, float f)
{
    const std::int64_t j = i + 1 < n ? i + 1 : i;
    return x[i] + (x[j] - x[i]) * f;
}

// Grit: a fresh value every gritHoldSamples samples, quantised down to gritStep; held between.
float grit(VoiceBank& bank, int v, const EngineControls& c, float s)
{
    if (!c.gritOn) return s;
    if (++bank.gritAcc[v] < c.gritHoldSamples) return bank.gritVal[v];
    bank.gritAcc[v] = 0;
    bank.gritVal[v] = std::floor(s / c.gritStep) * c.gritStep;
    return bank.gritVal[v];
}

// The looped read at pos (wrapped into the loop first), crossfading into the loop's start over the
// last xf frames; advances pos.
float readLooped(const SampleVoiceData& sample, const SampleLoop& loop, double& pos, double step)
{
    const float* x = sample.frames.data();
    const auto n = static_cast<std::int64_t>(sample.frames.size());
    const auto a = static_cast<double>(loop.a);
    const auto b = static_cast<double>(loop.b);
    const auto length = static_cast<double>(loop.length);
    if (pos >= b) pos = a + std::fmod(pos - a, length);
    const auto i = static_cast<std::int64_t>(pos);
    const auto f = static_cast<float>(pos - static_cast<double>(i));
    float s = readAt(x, n, i, f);
    const std::int64_t fadeStart = loop.b - loop.xf;
    if (loop.xf > 0 && i >= fadeStart)
    {
        const std::int64_t i2 = loop.a + i - fadeStart;
        const std::int64_t j2 = std::min(i2 + 1, n - 1);
        const float s2 = x[i2] + (x[j2] - x[i2]) * f;
        s += (s2 - s) *
             static_cast<float>((pos - static_cast<double>(fadeStart)) / static_cast<double>(loop.xf));
    }
    pos += step;
    if (pos >= b) pos -= length;
    return s;
}
} // namespace

float sampleVoiceSource(VoiceBank& bank, int v, const EngineControls& controls, const SampleVoiceData& sample,
                        float hz, float sampleRate, const VoiceInputs& in)
{
    const auto n = static_cast<std::int64_t>(sample.frames.size());
    const double step = readStep(sample, hz, sampleRate, in.smpRootHz);
    double& pos = bank.smpPos[v];
    if (in.smpLoop == 1)
    {
        const SampleLoop loop =
            sampleLoop(n, in.smpLoopA, in.smpLoopB, in.smpWander, bank.wandCur[v], sample.sampleRate);
        return grit(bank, v, controls, readLooped(sample, loop, pos, step)) * 0.5f;
    }
    if (!(pos < static_cast<double>(n))) return 0.0f;
    const auto i = static_cast<std::int64_t>(pos);
    const float s = readAt(sample.frames.data(), n, i, static_cast<float>(pos - static_cast<double>(i)));
    pos += step;
    return grit(bank, v, controls, s) * 0.5f;
}

} // namespace q51
