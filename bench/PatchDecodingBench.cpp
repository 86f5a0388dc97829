// Cost of reading stored patches: the strict path every sound written here takes, and the
// key-by-key salvage that damaged ones fall back to.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "core/FactoryPatches.h"
#include "core/LenientDecoding.h"

namespace
{

std::string storedText(bool damaged)
{
    auto object = *q51::factoryPatches().patches.at(1).toJSON();
    if (damaged) object["vcaMode"] = "GATE";
    return object.dump();
}

void BM_StrictDecode(benchmark::State& state)
{
    const std::string text = storedText(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(q51::decodePatchLeniently(text));
}
BENCHMARK(BM_StrictDecode);

void BM_SalvageDecode(benchmark::State& state)
{
    const std::string text = storedText(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(q51::decodePatchLeniently(text));
}
BENCHMARK(BM_SalvageDecode);

void BM_ValueByKey(benchmark::State& state)
{
    const q51::Patch patch;
    for (auto _ : state)
        benchmark::DoNotOptimize(patch.value("smpWander"));
}
BENCHMARK(BM_ValueByKey);

} // namespace
