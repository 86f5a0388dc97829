#pragma once

// What the views' benchmarks share: a controller on the message thread over a scratch home, and a
// main that runs the benchmarks inside JUCE's message manager with that home set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/SynthController.h"
#include "core/FactoryPatches.h"
#include "core/Patch.h"
#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"
#include "ui/support/JuceMainThread.h"

namespace q51::bench
{

// A controller and its engine as a view sees them; the settings live under Q51_HOME.
struct ViewRig
{
    ~ViewRig()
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

    // `count` user sounds in the library record, as a synced cloud folder can bring them; the
    // controller is made again to read them.
    void storeLongLibrary(int count)
    {
        std::vector<Patch> patches;
        patches.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            Patch p = factoryPatches().patches[static_cast<std::size_t>(i) % factoryPatches().patches.size()];
            p.name = "CLOUD " + std::to_string(i);
            p.ts = 1781611200.0 + i;
            patches.push_back(std::move(p));
        }
        const auto text = encodePatchList(patches);
        shared->set(SynthController::libraryKey, Bytes(text->begin(), text->end()));
        synth.reset();
        synth = std::make_unique<SynthController>(engine, false,
                                                  ControllerServices{main, workers, *shared, *standard});
    }
};

// Runs the registered benchmarks with a scratch Q51_HOME (removed after) and no cloud folder.
inline int runViewBenchmarks(int argc, char** argv)
{
    std::string home = (std::filesystem::temp_directory_path() / "q51-bench-XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr) return 1;
    ::setenv("Q51_HOME", home.c_str(), 1);
    ::unsetenv("Q51_CLOUD_DIR");
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    std::filesystem::remove_all(home);
    return 0;
}

} // namespace q51::bench
