// A fader drag as the panel makes it: 5000 setParam steps through a real controller over a real
// audio unit with render resources (so its patch mirror follows every step) and a host listening
// to the parameter tree. Each step is timed on its own; the figures are per step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/ManualMainThread.h"
#include "app/SynthController.h"
#include "platform/WorkerPool.h"
#include "unit/Q51AudioUnit.h"

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int dragSteps = 5000;

// A scratch home of its own, never the user's folders; removed when the program ends.
struct ScratchHome
{
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("q51-drag-bench-" + std::to_string(::getpid()));
    ScratchHome()
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ::setenv("Q51_HOME", dir.c_str(), 1);
    }
    ~ScratchHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

double percentile(const std::vector<double>& sorted, double p)
{
    const auto index = std::size_t(std::ceil(p * double(sorted.size()))) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

// Arg: the pause between steps in microseconds (0: one step right after the other).
void BM_SetParamDrag(benchmark::State& state)
{
    static const ScratchHome home;
    const auto pause = std::chrono::microseconds(state.range(0));

    auto unit = q51::Q51AudioUnit::create();
    if (!unit || unit->allocateRenderResources())
    {
        state.SkipWithError("the unit could not be made");
        return;
    }
    std::atomic<long> hostNotifications{0};
    auto tree = unit->parameterTree();
    const auto token = tree->addObserver([&](std::uint64_t, float) { ++hostNotifications; });

    q51::ManualMainThread main;
    q51::WorkerPool workers(1);
    q51::SynthController controller(unit->sharedEngine(), true, q51::controllerServices(main, workers));
    // As the panel's host does: the unit's applied patches come back to the controller on the
    // main thread.
    unit->setOnPatchApplied(
        [&main, &controller](const q51::Patch& patch)
        {
            main.post(
                [&controller, patch]
                {
                    if (controller.patch() != patch) controller.setPatch(patch);
                });
        });

    std::vector<double> micros;
    micros.reserve(dragSteps);
    long notificationsBefore = 0;
    for (auto _ : state)
    {
        micros.clear();
        notificationsBefore = hostNotifications.load();
        for (int i = 0; i < dragSteps; ++i)
        {
            // Up and down the fader in small steps, as a hand moves it.
            const double value = 0.2 + 0.6 * std::abs(std::sin(double(i) * 0.01));
            const auto start = Clock::now();
            controller.setParam("vcfFreq", value);
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            main.runPending();
            if (pause.count() > 0) std::this_thread::sleep_for(pause);
        }
    }
    // Let the mirror catch up before counting what the host heard.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    main.runPending();

    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["p99.9_us"] = percentile(micros, 0.999);
    state.counters["max_us"] = micros.back();
    state.counters["host_notes_per_step"] =
        double(hostNotifications.load() - notificationsBefore) / double(dragSteps);

    unit->setOnPatchApplied({});
    tree->removeObserver(token);
    unit->deallocateRenderResources();
    workers.drain();
}
BENCHMARK(BM_SetParamDrag)->Arg(0)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
