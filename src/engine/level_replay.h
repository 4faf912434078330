#pragma once
// Replaying a level's recorded play-through, told as it happens: one line per
// landing, star, death and the finish, then the result.
#include <filesystem>
#include <iosfwd>

namespace sh::engine {

/// Plays content/levels/recordings/level-NN-V.win.json (or .stars.json) with
/// the scenario runner. Returns the runner's exit status; 2 also when there is
/// no such recording (standard error says which file).
int replayLevel(const std::filesystem::path& contentDir, int level, char variant, bool stars, std::ostream& out,
                std::ostream& err, bool echoLog = false);

}  // namespace sh::engine
