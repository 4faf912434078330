// One preference write: the whole store rewritten to a temporary file,
// synced, renamed over the old one, and the folder synced.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_support.h"
#include "engine/devlog.h"
#include "engine/preferences.h"
#include "lives/saved_keys.h"

namespace {

using namespace sh::bench;

/// Fills the store with `keys` keys: 1 is the lives count alone; 41 is every
/// key the game keeps (age, five death slots, five switches and counters,
/// thirty star records).
void fill(sh::engine::FilePreferences& p, int keys) {
    p.setInt(sh::keys::Lives, 5);
    if (keys <= 1) return;
    p.setString(sh::keys::Age, "b");
    for (const char* slot : sh::keys::DeathSlot) p.setString(slot, sh::keys::EmptySlot);
    p.setInt(sh::keys::SoundSwitch, 1);
    p.setInt(sh::keys::MusicSwitch, 1);
    p.setInt(sh::keys::RestartCounter, 0);
    p.setInt(sh::keys::HighestLevel, 1);
    for (int level = 1; level <= sh::keys::LevelCount; ++level) p.setInt(sh::keys::starRecord(level), level % 4);
}

/// Wall time of one FilePreferences::setInt and the commit that ends its
/// frame, durability included. The folder is under $TMPDIR, so the filesystem
/// there decides what a sync costs.
void BM_PrefsSetInt(benchmark::State& state) {
    const int keys = int(state.range(0));
    const auto dir = scratchDir() / ("prefs-" + std::to_string(keys));
    std::filesystem::remove_all(dir);
    sh::engine::DevLog log;
    log.setEcho(false);
    sh::engine::FilePreferences prefs(dir / "preferences.json", log);
    fill(prefs, keys);
    int value = 0;
    for (auto _ : state) {
        prefs.setInt(sh::keys::Lives, value++ % 6);
        prefs.commit();
    }
    if (!log.lines().empty()) return state.SkipWithError(log.lines().front().text.c_str());
    state.counters["file_bytes"] = double(std::filesystem::file_size(prefs.path()));
}

BENCHMARK(BM_PrefsSetInt)->ArgName("keys")->Arg(1)->Arg(41)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
