#pragma once
// The solver's search: best-first from landing to landing over hold lengths,
// turns, throws and waits, every try simulated from the level's start.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "play.h"
#include "pool.h"

namespace sh::solver {

struct LevelRef {
    int level = 1;       // 1..30
    char variant = 'c';  // 'a', 'b', 'c'
    std::filesystem::path buildList;  // empty: content/build.json
    std::filesystem::path pinned{};   // set by pin(): the build list every run loads from
    std::filesystem::path scene{};    // set by pin(): the scene file it copied
    std::size_t sceneHash = 0;        // and a hash of its bytes then
    int index() const { return engine::levelIndex(level, variant); }
    std::string name() const;  // "level 7 (b)"
    std::filesystem::path runList() const { return pinned.empty() ? buildList : pinned; }
};

/// Copies the level's scene into `dir` with a build list of its own that runs
/// load from, so that a scene regenerated while the solver works (a designer
/// running the level tool) cannot change a play half-way. The copy's
/// references (prefabs, sprites) are content files, read where they are.
void pin(LevelRef& level, const std::filesystem::path& dir);
/// Empty while the level's scene file is as pin() copied it; else what changed.
std::string pinnedSceneChanged(const LevelRef& level);

/// What became of one try: a play-through's moves, then one more.
struct Try {
    Outcome outcome;
    std::vector<Vec2> starsLeft;
    std::vector<Vec2> monsters;  // living ones: what a carrot can be thrown at
};

/// Tries already played on a level, by their moves from the start: the
/// engine repeats a play exactly, so a search need not play one twice (the
/// plain finish's search starts as the three-star one did).
struct MovesHash {
    std::size_t operator()(const std::vector<Action>& m) const;
};
/// Shared by searches that run at once: a try one of them has in play is
/// waited for by the other, not played twice.
struct TryCache {
    struct Entry {
        bool done = false, failed = false;
        Try t;
    };
    std::mutex m;
    std::condition_variable changed;
    std::unordered_map<std::vector<Action>, std::shared_ptr<Entry>, MovesHash> tries;
};

struct SearchOptions {
    bool allStars = false;   // the finish with three stars, not just the finish
    int maxExpansions = 600;  // landings (with their tiers of moves) tried before giving up
    bool acceptDeath = false;  // a death ends the search too (the bot's witnesses)
    TryCache* cache = nullptr;  // set: tries are looked up here first and kept here
    int priority = kPriorityWin;  // of its plays, against another phase running at once
};

struct SearchResult {
    bool solved = false;
    Play play;        // the moves from the start to the finish, with outcomes
    std::string why;  // when unsolved
    std::vector<Action> nearest;  // when unsolved: the moves to the landing nearest the finish
    int expansions = 0;
    long long tries = 0;  // plays it started (not those found in the cache)
};

/// Plays `prefix` then `next` on a fresh run; throws if `prefix` does not
/// replay to `expected` (the engine must be deterministic for recordings).
Try tryMove(const LevelRef& level, const std::vector<Action>& prefix, const Outcome* expected, const Action& next,
            const std::filesystem::path& scratch);

/// Throws, naming the move, unless the first `played` moves of `prefix` all
/// landed again and the last of them (`last`) ended when `expected` did.
void replayedAsBefore(const LevelRef& level, const std::vector<Action>& prefix, std::size_t played, const Outcome& last,
                      const Outcome* expected, const Action& next);
/// The stars left and the living monsters where `run` stands, into `t`.
void readTry(LevelRun& run, Try& t);

/// Whether anything near the rabbit (a monster, a platform, a rock, something
/// appearing or going) moves while it stands for 2.5 s after `prefix`, or the
/// rabbit itself does: where nothing does, waiting before a jump changes nothing.
bool stirsWhileWaiting(const LevelRef& level, const std::vector<Action>& prefix, const std::filesystem::path& scratch);

/// Searches from the landing that `from` (moves from the start) reaches.
SearchResult search(const LevelRef& level, const SearchOptions& options, Pool& pool,
                    const std::vector<Action>& from = {});

}  // namespace sh::solver
