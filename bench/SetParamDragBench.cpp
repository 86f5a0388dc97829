// A fader drag as the panel makes it: 5000 setParam steps through a real controller over a real
// audio unit with render resources (so its patch mirror follows every step) and a host listening
// to the parameter tree. Each step is timed on its own; the figures are per step, and
// steps_that_waited counts the steps in which the message thread blocked (on a lock, the disk…)
// rather than only being preempted by a busy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "BenchHome.h"
#include "BenchStats.h"
#include "app/ManualMainThread.h"
#include "app/SynthController.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"
#include "unit/Q51AudioUnit.h"

namespace
{
using Clock = std::chrono::steady_clock;
using q51::bench::percentile;
using q51::bench::threadWaits;

constexpr int dragSteps = 5000;

// CPU time of the calling thread: a step's own work, apart from time the machine gave to others.
double threadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) * 1e-3;
}

// Another process that takes the shared settings' write lock for 20 ms out of every 100 ms.
class LockingNeighbour
{
public:
    LockingNeighbour()
        : thread_(
              [this]
              {
                  sqlite3* db = nullptr;
                  sqlite3_open_v2(q51::SettingsSuite::groupFile().c_str(), &db, SQLITE_OPEN_READWRITE,
                                  nullptr);
                  while (!stop_)
                  {
                      if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
                      {
                          std::this_thread::sleep_for(std::chrono::milliseconds(20));
                          sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                      }
                      std::this_thread::sleep_for(std::chrono::milliseconds(80));
                  }
                  sqlite3_close_v2(db);
              })
    {
    }
    ~LockingNeighbour()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Args: the pause between steps in microseconds (0: one step right after the other), and whether
// another process keeps taking the settings' lock.
void BM_SetParamDrag(benchmark::State& state)
{
    static const q51::bench::ScratchHome home("q51-drag-bench-");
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
        [&main, &controller](const q51::Patch& patch, q51::Q51AudioUnit::PatchOrigin)
        {
            main.post(
                [&controller, patch]
                {
                    if (controller.patch() != patch) controller.setPatch(patch);
                });
        });

    std::unique_ptr<LockingNeighbour> neighbour;
    if (state.range(1) != 0) neighbour = std::make_unique<LockingNeighbour>();

    std::vector<double> micros, cpuMicros;
    micros.reserve(dragSteps);
    cpuMicros.reserve(dragSteps);
    long notificationsBefore = 0;
    long stepsThatWaited = 0;
    for (auto _ : state)
    {
        micros.clear();
        cpuMicros.clear();
        notificationsBefore = hostNotifications.load();
        stepsThatWaited = 0;
        for (int i = 0; i < dragSteps; ++i)
        {
            // Up and down the fader in small steps, as a hand moves it.
            const double value = 0.2 + 0.6 * std::abs(std::sin(double(i) * 0.01));
            const long waitsBefore = threadWaits();
            const double cpuStart = threadCpuMicros();
            const auto start = Clock::now();
            controller.setParam("vcfFreq", value);
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            cpuMicros.push_back(threadCpuMicros() - cpuStart);
            if (threadWaits() != waitsBefore) ++stepsThatWaited;
            main.runPending();
            if (pause.count() > 0) std::this_thread::sleep_for(pause);
        }
    }
    neighbour.reset();
    // Let the mirror catch up before counting what the host heard.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    main.runPending();

    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["p99.9_us"] = percentile(micros, 0.999);
    state.counters["max_us"] = micros.back();
    std::sort(cpuMicros.begin(), cpuMicros.end());
    state.counters["cpu_median_us"] = percentile(cpuMicros, 0.5);
    state.counters["cpu_p99.9_us"] = percentile(cpuMicros, 0.999);
    state.counters["cpu_max_us"] = cpuMicros.back();
    state.counters["steps_that_waited"] = double(stepsThatWaited);
    state.counters["host_notes_per_step"] =
        double(hostNotifications.load() - notificationsBefore) / double(dragSteps);

    unit->setOnPatchApplied({});
    tree->removeObserver(token);
    unit->deallocateRenderResources();
    workers.drain();
}
BENCHMARK(BM_SetParamDrag)
    ->ArgNames({"pause_us", "locked"})
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
