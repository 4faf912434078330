#include "windows.h"

namespace sh::solver {

namespace {

constexpr int kBatch = 2;      // holds tried per side and round
constexpr int kReaimSpan = 8;  // a later jump is re-aimed by up to this many frames either way
constexpr int kRestarts = 32;  // plays one probe may start, re-aims included

/// Whether the play with jump k held `hold` frames still reaches the finish,
/// each later jump landing on the ground its recorded one lands on, re-aimed
/// (the nearest hold first) where the recorded hold no longer does.
bool leadsOn(const LevelRef& level, const std::vector<Action>& actions, const std::vector<int>& grounds, int k,
             int hold, const std::filesystem::path& dir) {
    const int n = int(actions.size());
    std::vector<Action> moves = actions;
    moves[k].hold = hold;
    std::vector<int> tried(n, 0);  // re-aims used on each move
    int from = k;                  // the first move not yet shown to land where it should
    for (int restarts = 0; restarts < kRestarts; ++restarts) {
        LevelRun run(level.index(), level.variant, dir, level.buildList);
        const Play before = replay(run, std::vector<Action>(moves.begin(), moves.begin() + from));
        if (int(before.actions.size()) != from || before.outcomes.back().result != Result::Landed) return false;
        int missed = -1;
        for (int j = from; j < n; ++j) {
            const Outcome o = perform(run, moves[j]);
            if (o.result == Result::Finished) return true;
            if (o.result != Result::Landed || o.at.groundId != grounds[j] || j == n - 1) {
                // Lost before letting go: the jump before left it nowhere to stand.
                missed = o.jumped || moves[j].hold == 0 ? j : j - 1;
                break;
            }
        }
        // Re-aim the jump that missed (recorded hold +1, -1, +2, ...); when its
        // holds run out, the one before it, never the probed jump itself.
        int next = 0;
        while (next == 0) {
            while (missed > k && (actions[missed].hold == 0 || tried[missed] >= 2 * kReaimSpan)) {
                moves[missed].hold = actions[missed].hold;
                tried[missed] = 0;
                --missed;
            }
            if (missed <= k) return false;
            const int i = tried[missed]++;
            const int h = actions[missed].hold + (i / 2 + 1) * (i % 2 == 0 ? 1 : -1);
            if (h >= 1 && h <= kMaxHold) next = h;
        }
        moves[missed].hold = next;
        from = missed;
    }
    return false;
}

}  // namespace

namespace {
/// The ground each move of the recorded play lands on.
std::vector<int> groundsOf(const LevelRef& level, const std::vector<Action>& actions, const std::filesystem::path& dir) {
    std::vector<int> grounds(actions.size(), 0);
    LevelRun run(level.index(), level.variant, dir, level.buildList);
    const Play p = replay(run, actions);
    for (std::size_t j = 0; j < actions.size() && j + 1 < p.outcomes.size(); ++j) grounds[j] = p.outcomes[j + 1].at.groundId;
    return grounds;
}
}  // namespace

bool holdLeadsOn(const LevelRef& level, const std::vector<Action>& actions, int k, int hold,
                 const std::filesystem::path& scratch) {
    return leadsOn(level, actions, groundsOf(level, actions, scratch), k, hold, scratch);
}

std::vector<Window> holdWindows(const LevelRef& level, const std::vector<Action>& actions, Pool& pool) {
    const int n = int(actions.size());
    std::vector<int> grounds;
    pool.run(1, [&](int, const std::filesystem::path& dir) { grounds = groundsOf(level, actions, dir); });
    std::vector<Window> w(n);
    std::vector<bool> openLo(n, true), openHi(n, true);
    for (int k = 0; k < n; ++k) {
        w[k] = {actions[k].hold, actions[k].hold};
        if (actions[k].hold == 0) openLo[k] = openHi[k] = false;  // a ride has no hold
    }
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
            probes[i].ok = leadsOn(level, actions, grounds, probes[i].move, probes[i].hold, dir);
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
