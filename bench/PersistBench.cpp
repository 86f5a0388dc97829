// What storing costs the message thread while the player plays: each captured note (note-on and
// note-off through a real controller while the engine records, every note a new event that the
// pattern store saves), a cloud folder of 3,000 preset files merged into the library at start, and
// the start of a controller whose preset folder holds 3,000 files (as after such an import).
// Figures are message-thread time per note / per import; `waits` counts the notes in which the
// message thread blocked (on the disk, a lock) rather than only being preempted. `land_each` 1
// makes the message thread wait for each write to land, as the panel once did, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "BenchHome.h"
#include "BenchStats.h"
#include "app/ManualMainThread.h"
#include "app/SynthController.h"
#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"

namespace
{
using Clock = std::chrono::steady_clock;
using q51::bench::percentile;
using q51::bench::threadWaits;

void render(q51::SynthEngine& engine, int frames)
{
    std::vector<float> l(512), r(512);
    while (frames > 0)
    {
        const int n = std::min(frames, 512);
        engine.render(l.data(), r.data(), n);
        frames -= n;
    }
}

void report(benchmark::State& state, std::vector<double> micros, long waits)
{
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = percentile(micros, 0.5);
    state.counters["p99_us"] = percentile(micros, 0.99);
    state.counters["max_us"] = micros.back();
    state.counters["waits"] = double(waits);
}

// Arg: 1 to wait on the message thread for every write (the old way).
void BM_CapturedNote(benchmark::State& state)
{
    const q51::bench::ScratchHome home("q51-persist-bench-");
    const bool landEach = state.range(0) != 0;
    q51::ManualMainThread main;
    q51::WorkerPool workers(1);
    auto shared = q51::SettingsSuite::openGroup();
    auto standard = q51::SettingsSuite::openStandard();
    auto engine = std::make_shared<q51::SynthEngine>();
    q51::SynthController c(engine, true, {main, workers, *shared, *standard});
    engine->postEvent(q51::SynthEngine::EventKind::record);
    for (int i = 0; i < 2000 && engine->loopState() != q51::SynthEngine::LoopState::recording; ++i)
        render(*engine, 512);
    if (engine->loopState() != q51::SynthEngine::LoopState::recording)
    {
        state.SkipWithError("the engine did not start recording");
        return;
    }

    std::vector<double> micros;
    long waits = 0;
    for (auto _ : state)
    {
        micros.clear();
        waits = 0;
        for (int note = 0; note < 64; ++note)
        {
            render(*engine, 3000); // half a step on: each note lands on a new step or key
            const int key = 48 + note % 24;
            const long waitsBefore = threadWaits();
            const auto start = Clock::now();
            c.noteOn(key, 0.8f);
            c.noteOff(key);
            if (landEach) c.flushWrites();
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (threadWaits() != waitsBefore) ++waits;
            main.runPending();
        }
    }
    report(state, micros, waits);
    c.flushWrites();
    workers.drain();
}
BENCHMARK(BM_CapturedNote)
    ->ArgName("land_each")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A cloud folder of 3,000 patches: the import's merge on the message thread, then (apart) how long
// the preset files take to land on the writer thread.
void BM_CloudImportAtStart(benchmark::State& state)
{
    const q51::bench::ScratchHome home("q51-cloud-bench-");
    const auto cloud = home.dir / "cloud";
    const auto folder = cloud / "Documents" / "Q-51" / "PATCHES";
    std::filesystem::create_directories(folder);
    ::setenv("Q51_CLOUD_DIR", cloud.c_str(), 1);
    for (int i = 0; i < 3000; ++i)
    {
        q51::Patch p;
        p.name = "CLOUD " + std::to_string(i);
        p.vcfFreq = double(i % 100) / 100.0;
        std::ofstream(folder / ("Q-51 " + p.name + " PATCH.q51patch")) << *p.encode();
    }
    q51::ManualMainThread main;
    q51::WorkerPool workers(1);
    auto shared = q51::SettingsSuite::openGroup();
    auto standard = q51::SettingsSuite::openStandard();
    std::vector<double> micros;
    long waits = 0;
    double landMillis = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(home.dir / "documents");
        shared->storeNow("q51.lib", q51::SettingsValue(q51::Bytes{'[', ']'}));
        q51::SynthController c(std::make_shared<q51::SynthEngine>(), true,
                               {main, workers, *shared, *standard});
        c.importFromICloudAsync();
        workers.drain();
        state.ResumeTiming();
        const long waitsBefore = threadWaits();
        const auto start = Clock::now();
        main.runPending(); // the merge of 3,000 patches
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (threadWaits() != waitsBefore) ++waits;
        state.PauseTiming();
        if (c.userLibrary().size() != 3000) state.SkipWithError("not every patch came in");
        const auto landStart = Clock::now();
        c.flushWrites();
        landMillis = std::chrono::duration<double, std::milli>(Clock::now() - landStart).count();
        state.ResumeTiming();
    }
    report(state, micros, waits);
    state.counters["landed_ms"] = landMillis;
    ::unsetenv("Q51_CLOUD_DIR");
}
BENCHMARK(BM_CloudImportAtStart)->Iterations(3)->Unit(benchmark::kMillisecond);

// A start with 3,000 files in the preset folder (or none, for comparison): the controller's
// construction on the message thread (start_us), the message-thread work once the folder is read
// (merge_us), and the time until the library holds them all (ready_ms).
void BM_StartWithPresetFolder(benchmark::State& state)
{
    const q51::bench::ScratchHome home("q51-start-bench-");
    const auto folder = home.dir / "documents" / "PATCHES";
    std::filesystem::create_directories(folder);
    const auto files = static_cast<std::size_t>(state.range(0));
    for (std::size_t i = 0; i < files; ++i)
    {
        q51::Patch p;
        p.name = "LOCAL " + std::to_string(i);
        p.vcfFreq = double(i % 100u) / 100.0;
        std::ofstream(folder / (p.name + ".q51patch")) << *p.encode();
    }
    q51::ManualMainThread main;
    q51::WorkerPool workers(1);
    auto shared = q51::SettingsSuite::openGroup();
    auto standard = q51::SettingsSuite::openStandard();
    std::vector<double> startMicros, mergeMicros, readyMillis;
    for (auto _ : state)
    {
        state.PauseTiming();
        shared->storeNow("q51.lib", q51::SettingsValue(q51::Bytes{'[', ']'}));
        auto engine = std::make_shared<q51::SynthEngine>();
        state.ResumeTiming();
        const auto start = Clock::now();
        auto c = std::make_unique<q51::SynthController>(
            engine, true, q51::ControllerServices{main, workers, *shared, *standard});
        const auto started = Clock::now();
        workers.drain();
        const auto read = Clock::now();
        main.runPending();
        const auto ready = Clock::now();
        state.PauseTiming();
        startMicros.push_back(std::chrono::duration<double, std::micro>(started - start).count());
        mergeMicros.push_back(std::chrono::duration<double, std::micro>(ready - read).count());
        readyMillis.push_back(std::chrono::duration<double, std::milli>(ready - start).count());
        if (c->userLibrary().size() != files) state.SkipWithError("not every patch came in");
        c->flushWrites();
        c.reset();
        state.ResumeTiming();
    }
    for (auto* v : {&startMicros, &mergeMicros, &readyMillis})
        std::sort(v->begin(), v->end());
    state.counters["start_us"] = percentile(startMicros, 0.5);
    state.counters["start_max_us"] = startMicros.back();
    state.counters["merge_us"] = percentile(mergeMicros, 0.5);
    state.counters["ready_ms"] = percentile(readyMillis, 0.5);
}
BENCHMARK(BM_StartWithPresetFolder)
    ->ArgName("files")
    ->Arg(0)
    ->Arg(3000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
