#pragma once
// Solving several levels and variants at once over one pool of workers, so
// that one variant's tail (its last window sides, its last landings) leaves
// no worker idle while another has plays to give.
#include <ostream>
#include <vector>

#include "solve_level.h"

namespace sh::solver {

/// Solves (or, with `windowsOnly`, measures the windows of) each level, up to
/// `atOnce` of them at a time; each writes its files as when solved alone. A
/// level's console lines come together when it is done, in the order the
/// levels finish. Returns how many had problems. An exception (content that
/// does not load) starts no further level and is rethrown once those under
/// way have stopped.
int solveLevels(const std::vector<LevelRef>& levels, const SolveOptions& options, Pool& pool, std::ostream& log,
                bool windowsOnly = false, unsigned atOnce = 3);

}  // namespace sh::solver
