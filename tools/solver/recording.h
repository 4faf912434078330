#pragma once
// Play-throughs as scenario files of plain input steps, checked by the
// scenario runner itself before they are kept.
#include <filesystem>
#include <string>

#include "search.h"

namespace sh::solver {

struct Recording {
    Play play;            // with every outcome
    std::string text;     // the scenario file
    int frames = 0;       // frames until the finish
    int stars = 0;
};

/// Plays `actions` on a fresh run and writes the scenario that repeats them,
/// ending with the expectation that the level is finished (and, with
/// `allStars`, with three stars). Throws if the play does not finish.
Recording record(const LevelRef& level, const std::vector<Action>& actions, bool allStars,
                 const std::filesystem::path& scratch);

/// Runs the scenario text through the scenario runner; the empty text when it
/// passes, else what it printed.
std::string verify(const std::string& text, const std::filesystem::path& scratch);

/// Writes a file whole or not at all.
void writeAtomically(const std::filesystem::path& file, const std::string& text);

}  // namespace sh::solver
