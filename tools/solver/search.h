#pragma once
// The solver's search: best-first from landing to landing over hold lengths,
// turns, throws and waits, every try simulated from the level's start.
#include <string>
#include <vector>

#include "play.h"
#include "pool.h"

namespace sh::solver {

struct LevelRef {
    int level = 1;       // 1..30
    char variant = 'c';  // 'a', 'b', 'c'
    std::filesystem::path buildList;  // empty: content/build.json
    int index() const { return engine::levelIndex(level, variant); }
    std::string name() const;  // "level 7 (b)"
};

struct SearchOptions {
    bool allStars = false;   // the finish with three stars, not just the finish
    int maxExpansions = 600;  // landings (with their tiers of moves) tried before giving up
    bool acceptDeath = false;  // a death ends the search too (the bot's witnesses)
};

struct SearchResult {
    bool solved = false;
    Play play;        // the moves from the start to the finish, with outcomes
    std::string why;  // when unsolved
    int expansions = 0;
};

/// What became of one try: a play-through's moves, then one more.
struct Try {
    Outcome outcome;
    std::vector<Vec2> starsLeft;
};
/// Plays `prefix` then `next` on a fresh run; throws if `prefix` does not
/// replay to `expected` (the engine must be deterministic for recordings).
Try tryMove(const LevelRef& level, const std::vector<Action>& prefix, const Outcome* expected, const Action& next,
            const std::filesystem::path& scratch);

/// Whether anything near the rabbit (a monster, a platform, a rock, something
/// appearing or going) moves while it stands for 2.5 s after `prefix`, or the
/// rabbit itself does: where nothing does, waiting before a jump changes nothing.
bool stirsWhileWaiting(const LevelRef& level, const std::vector<Action>& prefix, const std::filesystem::path& scratch);

/// Searches from the landing that `from` (moves from the start) reaches.
SearchResult search(const LevelRef& level, const SearchOptions& options, Pool& pool,
                    const std::vector<Action>& from = {});

}  // namespace sh::solver
