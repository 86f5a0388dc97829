// Cost of the settings suite on the paths the panel and the patch mirrors take: storing the
// current patch on every fader move, the mirrors' once-a-second read, and the change signal.
#include <benchmark/benchmark.h>

#include "platform/Notifier.h"
#include "platform/SettingsSuite.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace
{
// A scratch home of its own, never the user's folders; removed when the program ends.
struct ScratchHome
{
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("q51-bench-" + std::to_string(::getpid()));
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

void scratchHome()
{
    static const ScratchHome home;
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
} // namespace
