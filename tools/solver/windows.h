#pragma once
// How much each jump of a play-through forgives: the window of hold lengths
// with which the rest of the play-through, as recorded, still finishes.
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
/// its own for which playing the same moves, each begun as the recording
/// begins it once the rabbit stands, still reaches the finish.
std::vector<Window> holdWindows(const LevelRef& level, const std::vector<Action>& actions, Pool& pool);

}  // namespace sh::solver
