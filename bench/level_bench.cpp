// The real content: loading the game's screens and levels, and a level played
// with the rabbit jumping all the time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench_support.h"
#include "engine/host.h"
#include "engine/shared_parses.h"
#include "engine/ui.h"
#include "lives/saved_keys.h"
#include "platform/registry.h"

namespace {

using namespace sh::bench;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1 / 60.f;
constexpr int kLevel1 = 1;  // level 1 of the youngest age group
constexpr int kHold = 15;   // frames the jump control is held

/// A host on the real content with the store of a player who has passed the
/// age gate: age group "a", five lives, level 1 open.
std::unique_ptr<sh::engine::Host> gameHost() {
    sh::engine::HostOptions o;
    o.prefsFile = scratchDir() / "level-prefs.json";
    o.manualClock = sh::Moment{1'800'000'000};
    o.echoLog = false;
    o.network = false;
    auto host = std::make_unique<sh::engine::Host>(std::move(o));
    auto& p = host->prefs();
    if (p.getString(sh::keys::Age) != "a") p.setString(sh::keys::Age, "a");
    if (p.getInt(sh::keys::Lives) != sh::keys::MaxLives) p.setInt(sh::keys::Lives, sh::keys::MaxLives);
    if (p.getInt(sh::keys::HighestLevel) != 1) p.setInt(sh::keys::HighestLevel, 1);
    return host;
}

/// One Runtime::loadSceneNow of a real build index while the same scene is
/// loaded: the previous scene's removal, the build list, and building the new
/// one, as a restart button or a replay does it.
void BM_ReloadScene(benchmark::State& state) {
    const int index = int(state.range(0));
    auto host = gameHost();
    auto& rt = host->runtime();
    rt.loadSceneNow(index);
    rt.loadSceneNow(index);  // kept from its second build on
    for (auto _ : state) rt.loadSceneNow(index);
    state.counters["objects"] = double(rt.objects().size());
}

/// The first load of a scene in a freshly started game: a new host each
/// iteration (not timed), then one Runtime::loadSceneNow. With `shared`, the
/// process has loaded the same files before (as a solver's tries do) and the
/// parses it keeps are used; without, they are dropped first (not timed), as
/// in a process that has just started.
/// Times one load of the benchmark's scene in a new host per iteration. Not
/// timed: dropping the shared parses (with `cold`), the host's start, then
/// `before` on it, and the host's end.
template <typename Before>
void timedFirstLoads(benchmark::State& state, bool cold, Before before) {
    const int index = int(state.range(0));
    std::size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) sh::engine::dropSharedParses();
        auto host = gameHost();
        before(*host);
        state.ResumeTiming();
        host->runtime().loadSceneNow(index);
        state.PauseTiming();
        objects = host->runtime().objects().size();
        host.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
}

void firstLoad(benchmark::State& state, bool shared) {
    if (shared) gameHost()->runtime().loadSceneNow(int(state.range(0)));
    timedFirstLoads(state, !shared, [](auto&) {});
}

void screens(benchmark::internal::Benchmark* b) {
    // The start menu, level 1, the intro story and the level map.
    b->ArgName("index")->Arg(0)->Arg(kLevel1)->Arg(91)->Arg(94)->Unit(benchmark::kMillisecond);
}

/// Every level and age group of the build list, 1 to 90: the same benchmarks
/// under their own names, run with --benchmark_filter='Level/'.
void levels(benchmark::internal::Benchmark* b) {
    b->ArgName("index")->DenseRange(1, 90)->MinTime(0.1)->Unit(benchmark::kMillisecond);
}
/// The first load of a level in a game that has just played another one
/// (the next in the build list): a new host that loads that level, not
/// timed, with the process's shared parses dropped before it; then the
/// timed first load of level I, whose prefabs and controllers the other
/// level has parsed already, as every level after a session's first finds them.
void BM_FirstLoadLevelAfterAnother(benchmark::State& state) {
    const int other = int(state.range(0)) % 90 + 1;
    timedFirstLoads(state, true, [&](auto& host) { host.runtime().loadSceneNow(other); });
}

void BM_FirstLoadScene(benchmark::State& state) { firstLoad(state, false); }
void BM_FirstLoadSceneShared(benchmark::State& state) { firstLoad(state, true); }
void BM_ReloadLevel(benchmark::State& state) { BM_ReloadScene(state); }
void BM_FirstLoadLevel(benchmark::State& state) { firstLoad(state, false); }
void BM_FirstLoadLevelShared(benchmark::State& state) { firstLoad(state, true); }

BENCHMARK(BM_ReloadScene)->Apply(screens);
BENCHMARK(BM_FirstLoadScene)->Apply(screens);
BENCHMARK(BM_FirstLoadSceneShared)->Apply(screens);
BENCHMARK(BM_ReloadLevel)->Apply(levels);
BENCHMARK(BM_FirstLoadLevel)->Apply(levels);
BENCHMARK(BM_FirstLoadLevelShared)->Apply(levels);
BENCHMARK(BM_FirstLoadLevelAfterAnother)->Apply(levels);

/// Reads a public or private field of a behaviour, through the registry as the
/// scenario runner does.
template <class T>
T field(sh::engine::ObjectImpl& o, const char* cls, const char* name) {
    const sh::ClassInfo* info = sh::ClassRegistry::instance().find(cls);
    for (int i = 0; i < o.behaviourCount(); ++i)
        if (sh::ClassRegistry::instance().of(o.behaviour(i)) == info)
            return std::get<T>(info->field(name)->get(o.behaviour(i)));
    return T{};
}

/// Level 1 played headless at 60 frames a second with the rabbit jumping all
/// the time: as soon as it stands, the direction button turns it and the jump
/// control is pressed, held a quarter of a second and released, so it hops
/// back and forth near the start. One iteration is one frame.
void BM_JumpingRabbit(benchmark::State& state) {
    auto host = gameHost();
    auto& rt = host->runtime();
    rt.loadSceneNow(kLevel1);
    for (int i = 0; i < 60; ++i) rt.frame(kFrame);
    sh::engine::ObjectImpl* rabbit = rt.findObject("tavsan");
    sh::engine::ObjectImpl* jump = rt.findObject("JumpControl");
    sh::engine::ObjectImpl* turn = rt.findObject("DirectionButton");
    if (!rabbit || !jump || !turn) return state.SkipWithError("level 1 has no tavsan, JumpControl or DirectionButton");
    const sh::Vec2 screen = rt.config().screen;
    const sh::Vec2 jumpAt = sh::engine::widgetRect(*jump, screen).centre();
    const sh::Vec2 turnAt = sh::engine::widgetRect(*turn, screen).centre();
    auto& in = rt.inputState();

    enum { Standing, Holding, Rising, Flying } phase = Standing;
    int held = 0, jumps = 0, deaths = 0;
    double wall = 0;
    for (auto _ : state) {
        const bool grounded = field<bool>(*rabbit, "tavsankontrol", "jumpactiveornot");
        switch (phase) {
            case Standing:
                if (grounded) {
                    if (jumps > 0) {
                        in.queue({sh::engine::PointerEvent::Down, 1, turnAt});
                        in.queue({sh::engine::PointerEvent::Up, 1, turnAt});
                    }
                    in.queue({sh::engine::PointerEvent::Down, 0, jumpAt});
                    phase = Holding;
                    held = 0;
                }
                break;
            case Holding:
                if (++held == kHold) {
                    in.queue({sh::engine::PointerEvent::Up, 0, jumpAt});
                    phase = Rising;
                }
                break;
            case Rising:
                if (!grounded) {
                    ++jumps;
                    phase = Flying;
                }
                break;
            case Flying:
                if (grounded) phase = Standing;
                break;
        }
        const auto t0 = Clock::now();
        rt.frame(kFrame);
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        if (field<bool>(*rabbit, "tavsankontrol", "dead")) {
            state.PauseTiming();
            ++deaths;
            rt.loadSceneNow(kLevel1);
            rabbit = rt.findObject("tavsan");
            phase = Standing;
            state.ResumeTiming();
        }
    }
    state.counters["jumps"] = jumps;
    state.counters["deaths"] = deaths;
    state.counters["objects"] = double(rt.objects().size());
    state.counters["x_realtime"] = wall > 0 ? double(state.iterations()) * kFrame / wall : 0.0;
}

BENCHMARK(BM_JumpingRabbit)->Unit(benchmark::kMicrosecond);

}  // namespace
