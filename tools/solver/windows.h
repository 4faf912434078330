#pragma once
// How much each jump of a play-through forgives: the window of hold lengths
// with which it still lands where it did and the rest of the play-through,
// re-aimed where it must be, still finishes.
#include <vector>

#include "search.h"

namespace sh::solver {

/// Holds are tried from 1 to kMaxHold frames; a window reaching it is open-ended.
inline constexpr int kMaxHold = 120;

struct Window {
    int lo = 0, hi = -1;  // hold lengths in frames, both ends included
    int width() const { return hi - lo + 1; }
};

/// Whether jump k of `actions`, held `hold` frames, still leads on to the
/// finish: one simulated play, the later moves re-timed and re-aimed as
/// holdWindows does it.
bool holdLeadsOn(const LevelRef& level, const std::vector<Action>& actions, int k, int hold,
                 const std::filesystem::path& scratch);

struct ProbeResult {
    bool on = false;        // the hold led on to the finish
    int plays = 0;          // plays it started (from the start or a parked landing)
    std::vector<int> ways;  // once on: the corrections it needed
};
/// One probe of holdWindows: jump k held `hold` frames, starting from the
/// corrections `hint` (a neighbouring hold's; empty for none).
ProbeResult probeHold(const LevelRef& level, const std::vector<Action>& actions, int k, int hold,
                      std::vector<int> hint, const std::filesystem::path& scratch);

/// For every move of the winning `actions`: the unbroken range of holds around
/// its own with which the jump lands on the ground it landed on (or reaches the
/// finish) and the later moves, each re-timed to let go when the recording does
/// and re-aimed by a few frames where it must be to land on its own ground,
/// reach the finish. Every hold in a window is a simulated play to the finish.
/// `plays`, when set, gets the number of plays it started.
std::vector<Window> holdWindows(const LevelRef& level, const std::vector<Action>& actions, Pool& pool,
                                long long* plays = nullptr);

}  // namespace sh::solver
