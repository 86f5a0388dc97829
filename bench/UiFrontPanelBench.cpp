// The front panel's drawing cost with JUCE's software renderer: the whole panel as the whole face
// shows it (1208 × 508 points, wide, fader height 118) and one frame of the live scope, at the
// window's pixel scales (the argument in percent: 90 is the default window, 100 the face's own size,
// 150 and 180 desktop scales, 200 a double-density screen); the scope's frame also as JUCE's paths
// draw it. The panel's
// layers are drawn on the first iteration and copied after, as on screen while nothing they show
// changes (the new-sound case redraws every one that shows a setting). The p50_ms and p99_ms counters are the
// median and 99th percentile of one run's iterations; with --benchmark_repetitions the "p99" row is
// that of the runs' means.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "UiBenchSupport.h"
#include "app/SynthController.h"
#include "core/Patch.h"
#include "dsp/SynthEngine.h"
#include "ui/display/DisplayTraces.h"
#include "ui/display/ScopePicture.h"
#include "ui/frontpanel/JunoBlock.h"
#include "ui/frontpanel/JunoPanel.h"
#include "ui/kit/PanelSlider.h"
#include "ui/support/Palette.h"

namespace
{
using namespace q51;

// A controller with a chord sounding, so that the scope draws a wave, over a scratch home.
struct Rig : bench::ViewRig
{
    Rig()
    {
        std::array<float, 512> left{}, right{};
        synth->setParam("vcaMode", 1);
        for (int note : {48, 55, 64})
            synth->noteOn(note, 0.9f);
        for (int i = 0; i < 40; ++i)
            engine->render(left.data(), right.data(), static_cast<int>(left.size()));
    }
};

// Each iteration's time, so that a run reports its median and its 99th percentile beside the mean.
class IterationTimes
{
public:
    void start() { begin_ = std::chrono::steady_clock::now(); }
    void stop()
    {
        times_.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin_).count());
    }
    void report(benchmark::State& state)
    {
        if (times_.empty()) return;
        std::sort(times_.begin(), times_.end());
        const auto at = [&](double share)
        {
            return times_[std::min(times_.size() - 1,
                                   static_cast<std::size_t>(share * static_cast<double>(times_.size())))];
        };
        state.counters["p50_ms"] = at(0.5);
        state.counters["p99_ms"] = at(0.99);
    }

private:
    std::chrono::steady_clock::time_point begin_;
    std::vector<double> times_;
};

// Across repetitions: the 99th percentile of the runs' figures.
double p99(const std::vector<double>& v)
{
    auto sorted = v;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty()
               ? 0.0
               : sorted[std::min(sorted.size() - 1,
                                 static_cast<std::size_t>(0.99 * static_cast<double>(sorted.size())))];
}

float scaleOf(const benchmark::State& state)
{
    return static_cast<float>(state.range(0)) / 100.0f;
}

juce::Image canvas(int width, int height, float scale)
{
    return juce::Image(juce::Image::ARGB, static_cast<int>(std::ceil(static_cast<float>(width) * scale)),
                       static_cast<int>(std::ceil(static_cast<float>(height) * scale)), true,
                       juce::SoftwareImageType());
}

void scales(benchmark::internal::Benchmark* b)
{
    for (int percent : {90, 100, 150, 180, 200})
        b->Arg(percent);
}

void paintInto(juce::Component& component, juce::Image& image, float scale)
{
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paintEntireComponent(g, true);
}

void BM_WholeFrontPanel(benchmark::State& state)
{
    const float scale = scaleOf(state);
    Rig rig;
    JunoPanel panel(PanelContext{*rig.synth, rig.main, *rig.standard}, 118.0f, false);
    panel.setSize(1208, 508);
    auto image = canvas(1208, 508, scale);
    IterationTimes times;
    for (auto _ : state)
    {
        times.start();
        paintInto(panel, image, scale);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
        times.stop();
    }
    times.report(state);
}
BENCHMARK(BM_WholeFrontPanel)->Apply(scales)->Unit(benchmark::kMillisecond)->ComputeStatistics("p99", p99);

// The whole panel just after a new sound: every fader, readout, key and picture that shows a setting
// draws afresh (only the layers that hang on no setting are reused).
void BM_WholeFrontPanelNewSound(benchmark::State& state)
{
    const float scale = scaleOf(state);
    Rig rig;
    JunoPanel panel(PanelContext{*rig.synth, rig.main, *rig.standard}, 118.0f, false);
    panel.setSize(1208, 508);
    auto image = canvas(1208, 508, scale);
    const Patch first = rig.synth->patch();
    Patch second = first;
    for (const char* key :
         {"lfoRate", "lfoDelay",    "dcoLfo",   "dcoPwm", "dcoSub",  "dcoNoise",  "vcfFreq", "vcfRes",
          "vcfEnv",  "vcfLfo",      "vcfKybd",  "envA",   "envD",    "envS",      "envR",    "vcaLevel",
          "dlyTime", "dlyFeedback", "dlyLevel", "glide",  "tiltAmt", "dcoSpread", "vcfDrive"})
        second.setValue(key, 0.13 + 0.7 * first.value(key));
    for (const char* key :
         {"dcoRange", "pwmSrc", "pulseOn", "sawOn", "hpf", "vcfPol", "chorus", "dlyOn", "subOn"})
        second.setValue(key, first.value(key) == 0.0 ? 1.0 : 0.0);
    IterationTimes times;
    bool flip = false;
    for (auto _ : state)
    {
        rig.synth->setPatch((flip = !flip) ? second : first);
        const auto begin = std::chrono::steady_clock::now();
        times.start();
        paintInto(panel, image, scale);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
        times.stop();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    times.report(state);
}
BENCHMARK(BM_WholeFrontPanelNewSound)
    ->Apply(scales)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("p99", p99);

// One step of a fader drag as the panel follows it: the controller takes the value, the panel asks
// each control whether what it shows changed and repaints those, and the fader draws its new
// picture (at 100 %). The argument picks the fader: 0 the cutoff, which the display reads out too,
// 1 the LFO's rate, which only its fader shows. For instruction counts, run it under callgrind with
// --toggle-collect='*faderDragStep*'.
[[gnu::noinline]] void faderDragStep(SynthController& synth, JunoPanel& panel, PanelSlider& fader,
                                     const std::string& id, double value, juce::Image& image)
{
    synth.setParam(id, value);
    panel.refresh();
    juce::Graphics g(image);
    fader.paintEntireComponent(g, true);
}

void BM_FaderDragStep(benchmark::State& state)
{
    Rig rig;
    JunoPanel panel(PanelContext{*rig.synth, rig.main, *rig.standard}, 118.0f, false);
    panel.setSize(1208, 508);
    const bool cutoff = state.range(0) == 0;
    const std::string id = cutoff ? "vcfFreq" : "lfoRate";
    PanelSlider* fader = nullptr;
    int seen = 0;
    // The filter block's second fader is the cutoff; the LFO block's first its rate.
    const auto find = [&](auto& self, juce::Component& root, int wanted) -> void
    {
        for (auto* child : root.getChildren())
        {
            if (fader != nullptr) return;
            if (auto* slider = dynamic_cast<PanelSlider*>(child); slider != nullptr && seen++ == wanted)
                fader = slider;
            self(self, *child, wanted);
        }
    };
    find(find, *panel.block(cutoff ? "FILTER" : "LFO"), cutoff ? 1 : 0);
    if (fader != nullptr) rig.synth->setParam(id, 0.5);
    if (fader == nullptr || fader->value() != 0.5)
    {
        state.SkipWithError("no fader of that setting");
        return;
    }
    auto image = canvas(fader->getWidth(), fader->getHeight(), 1.0f);
    int step = 0;
    for (auto _ : state)
    {
        // Up and down the track by 1 % a step, as a slow drag moves it.
        const double value = 0.2 + 0.01 * static_cast<double>(step++ % 60);
        faderDragStep(*rig.synth, panel, *fader, id, value, image);
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    }
}
// Ten times over the 60 steps, so that each run draws the same values (and a count of instructions
// compares across builds).
BENCHMARK(BM_FaderDragStep)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_ScopeFrame(benchmark::State& state)
{
    const float scale = scaleOf(state);
    Rig rig;
    // The wide panel's scope: 534 × 253 points.
    ScopeTrace scope(rig.engine->scope(), true, Palette::track());
    scope.setSize(534, 253);
    auto image = canvas(534, 253, scale);
    IterationTimes times;
    for (auto _ : state)
    {
        times.start();
        scope.takeSnapshot();
        paintInto(scope, image, scale);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
        times.stop();
    }
    times.report(state);
}
BENCHMARK(BM_ScopeFrame)->Apply(scales)->Unit(benchmark::kMicrosecond)->ComputeStatistics("p99", p99);

// The same frame's picture through JUCE's own path filling, as contexts other than the software
// renderer draw it: the reference the scope's own pixels match, for comparison in one run.
void BM_ScopeFrameByPaths(benchmark::State& state)
{
    const float scale = scaleOf(state);
    Rig rig;
    ScopeTrace scope(rig.engine->scope(), true, Palette::track());
    scope.setSize(534, 253);
    std::vector<float> samples(ScopeTrace::bufferLength);
    auto image = canvas(534, 253, scale);
    IterationTimes times;
    for (auto _ : state)
    {
        times.start();
        rig.engine->scope().snapshot(samples);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        ScopePicture::of(scope.getLocalBounds().toFloat(), samples, true, Palette::track()).drawWithPaths(g);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
        times.stop();
    }
    times.report(state);
}
BENCHMARK(BM_ScopeFrameByPaths)->Apply(scales)->Unit(benchmark::kMicrosecond)->ComputeStatistics("p99", p99);

} // namespace

int main(int argc, char** argv)
{
    return q51::bench::runViewBenchmarks(argc, argv);
}
