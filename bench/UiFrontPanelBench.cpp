// The front panel's drawing cost with JUCE's software renderer: the whole panel as the whole face
// shows it (1208 × 508 points, wide, fader height 118) and one frame of the live scope.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/SynthController.h"
#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"
#include "ui/display/DisplayTraces.h"
#include "ui/frontpanel/JunoPanel.h"
#include "ui/support/JuceMainThread.h"
#include "ui/support/Palette.h"

namespace
{
using namespace q51;

// A controller with a chord sounding, so that the scope draws a wave, over a scratch home.
struct Rig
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
    ~Rig()
    {
        synth.reset();
        workers.drain();
    }

    JuceMainThread main;
    WorkerPool workers{1};
    std::unique_ptr<SettingsSuite> shared = SettingsSuite::openGroup();
    std::unique_ptr<SettingsSuite> standard = SettingsSuite::openStandard();
    std::shared_ptr<SynthEngine> engine = std::make_shared<SynthEngine>();
    std::unique_ptr<SynthController> synth = std::make_unique<SynthController>(
        engine, false, ControllerServices{main, workers, *shared, *standard});
};

void paintInto(juce::Component& component, juce::Image& image, float scale)
{
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paintEntireComponent(g, true);
}

void BM_WholeFrontPanel(benchmark::State& state)
{
    const float scale = static_cast<float>(state.range(0));
    Rig rig;
    JunoPanel panel(PanelContext{*rig.synth, rig.main, *rig.standard}, 118.0f, false);
    panel.setSize(1208, 508);
    juce::Image image(juce::Image::ARGB, static_cast<int>(1208 * scale), static_cast<int>(508 * scale), true,
                      juce::SoftwareImageType());
    for (auto _ : state)
    {
        paintInto(panel, image, scale);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(BM_WholeFrontPanel)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ScopeFrame(benchmark::State& state)
{
    const float scale = static_cast<float>(state.range(0));
    Rig rig;
    // The wide panel's scope: 534 × 253 points.
    ScopeTrace scope(rig.engine->scope(), true, Palette::track());
    scope.setSize(534, 253);
    juce::Image image(juce::Image::ARGB, static_cast<int>(534 * scale), static_cast<int>(253 * scale), true,
                      juce::SoftwareImageType());
    for (auto _ : state)
    {
        scope.takeSnapshot();
        paintInto(scope, image, scale);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
}
BENCHMARK(BM_ScopeFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    std::string home = (std::filesystem::temp_directory_path() / "q51-bench-XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr) return 1;
    ::setenv("Q51_HOME", home.c_str(), 1);
    ::unsetenv("Q51_CLOUD_DIR");
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    return 0;
}
