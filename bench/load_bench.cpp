// Loading and validating a scene file of 1,000 objects, again and from its file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "bench_support.h"
#include "engine/host.h"
#include "engine/shared_parses.h"

namespace {

using namespace sh::bench;

/// One Runtime::loadSceneFileNow of a file loaded before: from the file, read,
/// parse, check every key and reference, build the objects and their
/// behaviours, and create the Box2D bodies; from a kept scene, check that the
/// files read the same, copy the objects and create the bodies.
/// Clearing the previous scene is left out of the time (an empty scene is
/// loaded between iterations, untimed).
void loadScene1000(benchmark::State& state, std::size_t keptScenes) {
    sh::engine::HostOptions o;
    o.runtime.keptScenes = keptScenes;
    o.prefsFile = scratchDir() / "load-prefs.json";
    o.manualClock = sh::Moment{1'800'000'000};
    o.echoLog = false;
    sh::engine::Host host(std::move(o));
    auto& rt = host.runtime();
    const auto file = mixedScene();
    const auto empty = emptyScene();
    rt.loadSceneFileNow(file);
    const auto objects = rt.objects().size();
    rt.loadSceneFileNow(file);  // a scene is kept from its second build on
    if (objects != 1000) return state.SkipWithError("the generated scene does not hold 1,000 objects");

    for (auto _ : state) {
        state.PauseTiming();
        rt.loadSceneFileNow(empty);
        if (keptScenes == 0) sh::engine::dropSharedParses();  // parsed from the file too, every time
        state.ResumeTiming();
        rt.loadSceneFileNow(file);
    }
    state.counters["objects"] = double(objects);
    state.SetBytesProcessed(state.iterations() * std::int64_t(std::filesystem::file_size(file)));
}

/// Loading the same file again: the runtime keeps the scene its first load built.
void BM_LoadScene1000(benchmark::State& state) { loadScene1000(state, 8); }

/// The same with no scene kept: every load reads, parses and checks the file.
void BM_LoadScene1000FromFile(benchmark::State& state) { loadScene1000(state, 0); }

BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScene1000FromFile)->Unit(benchmark::kMillisecond);

}  // namespace
