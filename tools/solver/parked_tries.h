#pragma once
// The search's tries in a worker, played on from processes parked at the
// landings it reached lately instead of replaying each try's moves from the
// level's start: what a try answers is exactly what tryMove's would.
#include <filesystem>
#include <vector>

#include "search.h"

namespace sh::solver {

/// Landings of the search a worker keeps parked, the least lately used let go first.
inline constexpr int kParkedTries = 24;

/// tryMove, from the parked landing with the longest part of `prefix`; the
/// landing `prefix` reaches is parked in its turn. Only in a worker process.
Try tryFromParked(const LevelRef& level, const std::vector<Action>& prefix, const Outcome* expected, const Action& next,
                  const std::filesystem::path& scratch);

}  // namespace sh::solver
