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

/// For every move of the winning `actions`: the unbroken range of holds around
/// its own with which the jump lands on the ground it landed on (or reaches the
/// finish) and the later moves, each begun once the rabbit stands and each later
/// jump re-aimed by a few frames where it must be to land on its own ground,
/// reach the finish. Every hold in a window is a simulated play to the finish.
/// Whether jump k of `actions`, held `hold` frames, still leads on to the
/// finish in the sense above (one simulated play, re-aims included).
bool holdLeadsOn(const LevelRef& level, const std::vector<Action>& actions, int k, int hold,
                 const std::filesystem::path& scratch);

std::vector<Window> holdWindows(const LevelRef& level, const std::vector<Action>& actions, Pool& pool);

}  // namespace sh::solver
