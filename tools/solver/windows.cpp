#include "windows.h"

namespace sh::solver {

namespace {
constexpr int kBatch = 4;  // holds tried per side and round
}

std::vector<Window> holdWindows(const LevelRef& level, const std::vector<Action>& actions, Pool& pool) {
    const int n = int(actions.size());
    std::vector<Window> w(n);
    std::vector<bool> openLo(n, true), openHi(n, true);
    for (int k = 0; k < n; ++k) w[k] = {actions[k].hold, actions[k].hold};
    struct Probe {
        int move, hold;
        bool low;
        bool ok = false;
    };
    for (;;) {
        std::vector<Probe> probes;
        for (int k = 0; k < n; ++k)
            for (int i = 1; i <= kBatch; ++i) {
                if (openLo[k] && w[k].lo - i >= 1) probes.push_back({k, w[k].lo - i, true});
                if (openHi[k] && w[k].hi + i <= kMaxHold) probes.push_back({k, w[k].hi + i, false});
            }
        if (probes.empty()) break;
        pool.run(int(probes.size()), [&](int i, const std::filesystem::path& dir) {
            std::vector<Action> changed = actions;
            changed[probes[i].move].hold = probes[i].hold;
            LevelRun run(level.index(), level.variant, dir, level.buildList);
            const Play p = replay(run, changed);
            probes[i].ok = p.actions.size() == changed.size() && p.outcomes.back().result == Result::Finished;
        });
        // Each side grows through its probes in order and stops at the first miss.
        for (int k = 0; k < n; ++k) {
            bool lowStop = false, highStop = false;
            for (const Probe& p : probes) {
                if (p.move != k) continue;
                if (p.low && !lowStop) {
                    if (p.ok && p.hold == w[k].lo - 1) w[k].lo = p.hold;
                    else lowStop = true;
                }
                if (!p.low && !highStop) {
                    if (p.ok && p.hold == w[k].hi + 1) w[k].hi = p.hold;
                    else highStop = true;
                }
            }
            if (lowStop || w[k].lo == 1) openLo[k] = false;
            if (highStop || w[k].hi == kMaxHold) openHi[k] = false;
        }
    }
    return w;
}

}  // namespace sh::solver
