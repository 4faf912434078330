#pragma once
// Solving one level and variant: the two recordings, verified, and its report.
#include <filesystem>
#include <string>

#include "search.h"

namespace sh::solver {

struct SolveOptions {
    std::filesystem::path contentDir = SH_CONTENT_DIR;
    std::filesystem::path outDir;  // empty: contentDir/levels/recordings
    int maxExpansions = 600;
};

struct SolveSummary {
    bool win = false, stars = false;
    std::string problems;  // one line each, for the console
    double seconds = 0;
};

/// Searches, records, checks each recording with the scenario runner and
/// writes level-NN-V.win.json, .stars.json and .report.json. A play-through
/// that was not found, or does not replay, is reported and not written.
SolveSummary solveLevel(const LevelRef& level, const SolveOptions& options, Pool& pool, std::ostream& log);

/// Measures the hold windows of the level's committed winning play-through
/// again, without searching: the moves are read from its report (where
/// solveLevel writes it), played to the finish, and the report is written
/// again with the new windows; the recordings are left alone, and a report
/// whose moves no longer finish is left as it was. For a table whose figures all come
/// from one solver after the window rules change.
SolveSummary remeasureWindows(const LevelRef& level, const SolveOptions& options, Pool& pool, std::ostream& log);

}  // namespace sh::solver
