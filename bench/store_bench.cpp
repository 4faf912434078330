// The first visit to the level map on a fresh store: it writes the highest
// unlocked level and thirty star records on its first frame, so the cost of
// the store's durable saves shows in its load and its worst frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "bench_support.h"
#include "engine/host.h"

namespace {

using namespace sh::bench;
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

sh::engine::HostOptions options(const std::filesystem::path& store) {
    sh::engine::HostOptions o;
    o.prefsFile = store;
    o.manualClock = sh::Moment{1'800'000'000};
    o.echoLog = false;
    return o;
}

/// One iteration: a fresh store with the start menu's defaults and an age,
/// the level map's build (load) and its first 60 frames. Counters: the build
/// plus first frame ("load_ms", mean; "load_ms_max") and the slowest of the
/// 60 frames ("worst_frame_ms", mean; its max); the time is the build and the
/// 60 frames.
void BM_LevelMapFirstVisit(benchmark::State& state) {
    const auto store = scratchDir() / "levelmap-prefs.json";
    double load = 0, worst = 0, loadSum = 0, worstSum = 0;
    for (auto _ : state) {
        std::filesystem::remove(store);
        {
            sh::engine::Host seed(options(store));
            auto& p = seed.prefs();
            p.setString("age", "a");
            p.setInt("cansayisi", 5);
            p.setInt("musiconoroff", 1);
            p.setInt("asilmusiconoroff", 1);
            for (int i = 1; i <= 5; ++i) p.setString("olumtarihi" + std::to_string(i), "yok");
        }
        sh::engine::Host host(options(store));
        auto& rt = host.runtime();

        const auto start = Clock::now();
        rt.loadSceneNow(94);
        auto frameStart = Clock::now();
        rt.frame(1.0f / 60);
        double first = msSince(frameStart);
        double slowest = first;
        const double built = msSince(start);
        for (int i = 1; i < 60; ++i) {
            frameStart = Clock::now();
            rt.frame(1.0f / 60);
            slowest = std::max(slowest, msSince(frameStart));
        }
        state.SetIterationTime(msSince(start) / 1000);
        load = std::max(load, built);
        loadSum += built;
        worstSum += slowest;
        worst = std::max(worst, slowest);
        if (!host.prefs().hasKey("kacincibolum")) state.SkipWithError("the level map wrote no defaults");
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = loadSum / n;
    state.counters["worst_frame_ms"] = worstSum / n;
    state.counters["load_ms_max"] = load;
    state.counters["worst_frame_ms_max"] = worst;
}

BENCHMARK(BM_LevelMapFirstVisit)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace
