#include "windows.h"

#include <algorithm>

namespace sh::solver {

namespace {

constexpr int kReaimSpan = 8;  // a later jump is re-aimed by up to this many frames either way
constexpr int kRestarts = 32;  // plays one probe may start, re-aims and re-timings included

/// The recorded play as the probes compare with it: where each move begins
/// (the frame the rabbit stood again) and the ground it lands on.
struct Recorded {
    std::vector<int> starts, grounds;
};

Recorded recordedOf(const LevelRef& level, const std::vector<Action>& actions, const std::filesystem::path& dir) {
    Recorded r;
    r.starts.assign(actions.size(), 0);
    r.grounds.assign(actions.size(), 0);
    LevelRun run(level.index(), level.variant, dir, level.runList());
    const Play p = replay(run, actions);
    for (std::size_t j = 0; j < actions.size() && j + 1 < p.outcomes.size(); ++j) {
        r.starts[j] = p.outcomes[j].frame;
        r.grounds[j] = p.outcomes[j + 1].at.groundId;
    }
    return r;
}

/// The i-th way to play a later move j that begins at frame `start` instead of
/// the recorded one: its wait re-timed so that it lets go when the recording
/// does (the level's moving things where they were), then its recorded wait,
/// both with the recorded hold; then re-timed and re-aimed +1, -1, +2, ...
/// frames. False for a way that does not apply (try the next).
constexpr int kWays = 2 + 2 * kReaimSpan;
bool laterMove(const Action& recorded, int recordedStart, int start, int i, Action& out) {
    out = recorded;
    const int retimed = std::max(0, recorded.wait + recordedStart - start);
    if (i == 0) return out.wait = retimed, true;
    if (i == 1) return retimed != recorded.wait;  // the recorded wait, when it differs
    if (recorded.hold == 0) return false;         // a ride has no hold to re-aim
    const int h = i - 1;                          // 1, 2, ...: +1, -1, +2, ...
    out.wait = retimed;
    out.hold = recorded.hold + (h + 1) / 2 * (h % 2 ? 1 : -1);
    return out.hold >= 1 && out.hold <= kMaxHold;
}

/// Whether the play with jump k held `hold` frames still reaches the finish,
/// each later move landing on the ground its recorded one lands on, re-timed
/// and re-aimed (the nearest first) where the recorded one no longer does.
bool leadsOn(const LevelRef& level, const std::vector<Action>& actions, const Recorded& rec, int k, int hold,
             const std::filesystem::path& dir) {
    const int n = int(actions.size());
    std::vector<Action> moves = actions;
    moves[k].hold = hold;
    std::vector<int> way(n, 0);  // the way (laterMove's i) each later move is played
    int from = k;                // the first move not yet shown to land where it should
    for (int restarts = 0; restarts < kRestarts; ++restarts) {
        LevelRun run(level.index(), level.variant, dir, level.runList());
        const Play before = replay(run, std::vector<Action>(moves.begin(), moves.begin() + from));
        if (int(before.actions.size()) != from || before.outcomes.back().result != Result::Landed) return false;
        int missed = -1;
        for (int j = from; j < n; ++j) {
            if (j > k) {
                // The ways run out here: the move before must go another way.
                while (way[j] < kWays && !laterMove(actions[j], rec.starts[j], run.frameCount(), way[j], moves[j])) ++way[j];
                if (way[j] >= kWays) {
                    missed = j - 1;
                    way[j] = 0;
                    break;
                }
            }
            const Outcome o = perform(run, moves[j]);
            if (o.result == Result::Finished) return true;
            if (o.result != Result::Landed || o.at.groundId != rec.grounds[j] || j == n - 1) {
                missed = j;
                break;
            }
        }
        // The move that missed goes its next way; never the probed jump itself.
        while (missed > k && way[missed] + 1 >= kWays) way[missed--] = 0;
        if (missed <= k) return false;
        ++way[missed];
        for (int j = missed + 1; j < n; ++j) way[j] = 0;
        from = missed;
    }
    return false;
}

}  // namespace

bool holdLeadsOn(const LevelRef& level, const std::vector<Action>& actions, int k, int hold,
                 const std::filesystem::path& scratch) {
    return leadsOn(level, actions, recordedOf(level, actions, scratch), k, hold, scratch);
}

std::vector<Window> holdWindows(const LevelRef& level, const std::vector<Action>& actions, Pool& pool) {
    const int n = int(actions.size());
    Recorded rec;
    pool.run(1, [&](int, const std::filesystem::path& dir) { rec = recordedOf(level, actions, dir); });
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
        // One hold per open side and round, more once few sides are open, so
        // that every thread has a probe: a probe past a window's end is the
        // dearest (it tries every re-timing and re-aim), and it is wasted
        // when the one nearer the window already failed.
        int sides = 0;
        for (int k = 0; k < n; ++k) sides += int(openLo[k]) + int(openHi[k]);
        const int batch = sides ? std::max(1, (int(pool.size()) + sides - 1) / sides) : 1;
        std::vector<Probe> probes;
        for (int k = 0; k < n; ++k)
            for (int i = 1; i <= batch; ++i) {
                if (openLo[k] && w[k].lo - i >= 1) probes.push_back({k, w[k].lo - i, true});
                if (openHi[k] && w[k].hi + i <= kMaxHold) probes.push_back({k, w[k].hi + i, false});
            }
        if (probes.empty()) break;
        pool.run(int(probes.size()), [&](int i, const std::filesystem::path& dir) {
            probes[i].ok = leadsOn(level, actions, rec, probes[i].move, probes[i].hold, dir);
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
