#include "windows.h"

#include <algorithm>
#include <atomic>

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
/// `ways`, when not empty, are the ways a neighbouring hold got on with: they
/// are played first (a hold one frame off mostly needs the same corrections),
/// and on success it holds the ways that got on.
bool leadsOn(const LevelRef& level, const std::vector<Action>& actions, const Recorded& rec, int k, int hold,
             const std::filesystem::path& dir, std::vector<int>* ways = nullptr, int* plays = nullptr) {
    const int n = int(actions.size());
    std::vector<Action> moves = actions;
    moves[k].hold = hold;
    std::vector<int> way(n, 0);  // the way (laterMove's i) each later move is played
    bool hinted = ways && int(ways->size()) == n;
    if (hinted) way = *ways;
    int from = k;                // the first move not yet shown to land where it should
    for (int restarts = 0; restarts < kRestarts; ++restarts) {
        if (plays) ++*plays;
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
            if (o.result == Result::Finished) {
                if (ways) *ways = way;
                return true;
            }
            if (o.result != Result::Landed || o.at.groundId != rec.grounds[j] || j == n - 1) {
                missed = j;
                break;
            }
        }
        // Where the neighbour's ways no longer do, this hold's own are looked for
        // in order from there on.
        if (hinted) {
            hinted = false;
            if (missed > k && way[missed] != 0) {
                for (int j = missed; j < n; ++j) way[j] = 0;
                from = missed;
                continue;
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

std::vector<Window> holdWindows(const LevelRef& level, const std::vector<Action>& actions, Pool& pool,
                                long long* plays) {
    const int n = int(actions.size());
    std::atomic<long long> played{0};
    Recorded rec;
    pool.run(1, [&](int, const std::filesystem::path& dir) { rec = recordedOf(level, actions, dir); });
    std::vector<Window> w(n);
    for (int k = 0; k < n; ++k) w[k] = {actions[k].hold, actions[k].hold};
    // One task per side of each jump's window, growing it a hold at a time
    // until a hold no longer gets on: the threads stay busy without waiting for
    // each other, and no hold beyond a window's end is tried in vain. The upper
    // sides first: they run longest (open-ended ones to 120 frames).
    struct Side {
        int move;
        bool low;
    };
    std::vector<Side> sides;
    for (const bool low : {false, true})
        for (int k = 0; k < n; ++k)
            if (actions[k].hold > 0) sides.push_back({k, low});  // a ride has no hold
    pool.run(int(sides.size()), [&](int i, const std::filesystem::path& dir) {
        const Side side = sides[i];
        const int k = side.move;
        std::vector<int> ways;  // the corrections the last hold that got on needed
        int end = actions[k].hold;
        for (;;) {
            const int hold = side.low ? end - 1 : end + 1;
            if (hold < 1 || hold > kMaxHold) break;
            int restarts = 0;
            const bool on = leadsOn(level, actions, rec, k, hold, dir, &ways, &restarts);
            played += restarts;
            if (!on) break;
            end = hold;
        }
        (side.low ? w[k].lo : w[k].hi) = end;
    });
    if (plays) *plays = played;
    return w;
}

}  // namespace sh::solver
