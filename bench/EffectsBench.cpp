// Cost of the shared effects after the voices, stage by stage, at 48 kHz in runs of one control
// period: nanoseconds per stereo frame of the high-pass switch's positions, the chorus modes, and the
// high-pass on the chorus's way in as the engine runs them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/Chorus.h"
#include "dsp/HighPassStage.h"

namespace
{
constexpr float rate = 48000.0f;
constexpr int run = 16;
constexpr int frames = 4096; // one pass over the input

// A saw at 220 Hz: a full-band signal for the stages to chew on.
std::vector<float> input()
{
    std::vector<float> x(frames);
    for (int i = 0; i < frames; ++i)
        x[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(std::fmod(i * 220.0 / rate, 1.0) - 0.5);
    return x;
}

// Runs `stage(in, left, right, n)` over the input in runs, and reports nanoseconds per frame.
template <class Stage> void inRuns(benchmark::State& state, Stage stage)
{
    const auto x = input();
    std::vector<float> left(frames), right(frames);
    for (auto _ : state)
    {
        for (int i = 0; i < frames; i += run)
            stage(x.data() + i, left.data() + i, right.data() + i, run);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_frame"] = benchmark::Counter(
        frames * 1.0e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void HighPass(benchmark::State& state)
{
    q51::HighPassStage stage;
    stage.set(static_cast<std::int32_t>(state.range(0)), rate);
    inRuns(state, [&](const float* in, float* out, float*, int n) { stage.process(in, out, n); });
}

void ChorusMode(benchmark::State& state)
{
    q51::Chorus chorus;
    chorus.set(q51::Chorus::setting(static_cast<std::int32_t>(state.range(0)), 0), rate);
    inRuns(state,
           [&](const float* in, float* left, float* right, int n) { chorus.process(in, left, right, n); });
}

// Position 1 of the high-pass switch into a chorus mode.
void HighPassIntoChorus(benchmark::State& state)
{
    q51::HighPassStage stage;
    stage.set(1, rate);
    q51::Chorus chorus;
    chorus.set(q51::Chorus::setting(static_cast<std::int32_t>(state.range(0)), 0), rate);
    inRuns(state, [&](const float* in, float* left, float* right, int n)
           { chorus.process(in, stage, left, right, n); });
}

} // namespace

BENCHMARK(HighPass)->DenseRange(0, 2);
BENCHMARK(ChorusMode)->DenseRange(0, 3);
BENCHMARK(HighPassIntoChorus)->Arg(0)->Arg(2);
