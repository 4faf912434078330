#pragma once
// The plays the search and the windows give to worker processes, as requests
// and answers of plain bytes: every request carries all it needs (the level,
// the moves), so one set of workers serves every level of a run.
#include <string>
#include <vector>

#include "windows.h"

namespace sh::solver {

std::string tryRequest(const LevelRef& level, const std::vector<Action>& prefix, const Outcome* expected, const Action& next);
Try tryAnswer(const std::string& answer);

std::string stirsRequest(const LevelRef& level, const std::vector<Action>& prefix);
bool stirsAnswer(const std::string& answer);

std::string probeRequest(const LevelRef& level, const std::vector<Action>& actions, int k, int hold,
                         const std::vector<int>& hint);
ProbeResult probeAnswer(const std::string& answer);

/// Plays one request (in a worker process) and returns its answer.
std::string answerRequest(const std::string& request, const std::filesystem::path& scratch);

}  // namespace sh::solver
