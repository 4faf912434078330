// Loading and validating a scene file of 1,000 objects.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "bench_support.h"
#include "engine/host.h"

namespace {

using namespace sh::bench;

/// Read, parse, check every key and reference, build the objects and their
/// behaviours, and create the Box2D bodies: one Runtime::loadSceneFileNow.
/// Clearing the previous scene is left out of the time (an empty scene is
/// loaded between iterations, untimed).
void BM_LoadScene1000(benchmark::State& state) {
    sh::engine::HostOptions o;
    o.prefsFile = scratchDir() / "load-prefs.json";
    o.manualClock = sh::Moment{1'800'000'000};
    o.echoLog = false;
    sh::engine::Host host(std::move(o));
    auto& rt = host.runtime();
    const auto file = mixedScene();
    const auto empty = emptyScene();
    rt.loadSceneFileNow(file);
    const auto objects = rt.objects().size();
    if (objects != 1000) return state.SkipWithError("the generated scene does not hold 1,000 objects");

    for (auto _ : state) {
        state.PauseTiming();
        rt.loadSceneFileNow(empty);
        state.ResumeTiming();
        rt.loadSceneFileNow(file);
    }
    state.counters["objects"] = double(objects);
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(file)));
}

BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

}  // namespace
