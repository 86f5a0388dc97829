// Cost of the settings suite on the paths the panel and the patch mirrors take: storing the
// current patch on every fader move, the mirrors' once-a-second read, the change signal, and a
// background write while another process holds the file (the caller must not wait for it); how
// soon a post reaches its observer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "BenchHome.h"
#include "platform/Notifier.h"
#include "platform/SettingsSuite.h"
#include "support/SettingsLock.h"

namespace
{
void scratchHome()
{
    static const q51::bench::ScratchHome home("q51-bench-");
}

q51::Bytes patchSizedBytes(std::uint8_t fill)
{
    return q51::Bytes(1500, fill);
}

void BM_StoreCurrentPatch(benchmark::State& state)
{
    scratchHome();
    q51::SettingsSuite suite(q51::SettingsSuite::groupFile());
    std::uint8_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(suite.set("q51.current", patchSizedBytes(++n)));
}
BENCHMARK(BM_StoreCurrentPatch);

void BM_ReadCurrentPatch(benchmark::State& state)
{
    scratchHome();
    q51::SettingsSuite suite(q51::SettingsSuite::groupFile());
    suite.set("q51.current", patchSizedBytes(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(suite.data("q51.current"));
}
BENCHMARK(BM_ReadCurrentPatch);

void BM_PostChange(benchmark::State& state)
{
    scratchHome();
    for (auto _ : state)
        benchmark::DoNotOptimize(q51::Notifier::post("org.q51.bench.q51.patch.changed"));
}
BENCHMARK(BM_PostChange);

// From a post to its observer's call, through the file the notifier watches: how soon another
// process (and every patch mirror) hears of a stored change.
void BM_PostArrivesAtObserver(benchmark::State& state)
{
    scratchHome();
    std::mutex m;
    std::condition_variable arrived;
    int calls = 0;
    auto observation = q51::Notifier::observe("org.q51.bench.arrival",
                                              [&]
                                              {
                                                  std::lock_guard lock(m);
                                                  ++calls;
                                                  arrived.notify_one();
                                              });
    if (!observation.active()) state.SkipWithError("the notifier could not observe");
    for (auto _ : state)
    {
        std::unique_lock lock(m);
        const int before = calls;
        lock.unlock();
        q51::Notifier::post("org.q51.bench.arrival");
        lock.lock();
        if (!arrived.wait_for(lock, std::chrono::seconds(2), [&] { return calls > before; }))
            state.SkipWithError("a post never arrived");
    }
}
BENCHMARK(BM_PostArrivesAtObserver)->UseRealTime();

// A fader drag stored in the background while another process holds the write lock: each call
// hands its value over, whatever the lock does (a write that waited would cost the caller's wait,
// SettingsSuite::callerWait, per call).
void BM_BackgroundWriteBehindALock(benchmark::State& state)
{
    scratchHome();
    q51::SettingsSuite suite(q51::SettingsSuite::groupFile());
    suite.set("drag", 0);
    q51::test::SettingsLock lock(q51::SettingsSuite::groupFile());
    if (!lock.locked()) state.SkipWithError("the lock was not taken");
    std::int64_t i = 0;
    for (auto _ : state)
        suite.setInBackground("drag", q51::SettingsValue(++i), {});
    lock.release(); // after the timed loop: the writer thread stores the last value
    suite.waitForWrites();
}
BENCHMARK(BM_BackgroundWriteBehindALock);
} // namespace
