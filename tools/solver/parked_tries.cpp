#include "parked_tries.h"

#include <algorithm>
#include <string>

#include "checkpoints.h"

namespace sh::solver {

namespace {

struct Parked {
    std::string level;           // which level and scene it plays
    std::vector<Action> prefix;  // the moves it stands after
    Outcome last;                // what the last of them ended in (the settling, for none)
    Checkpoint at;
    long used = 0;
};

std::string levelKey(const LevelRef& level) {
    return std::to_string(level.index()) + "|" + level.runList().string() + "|" + std::to_string(level.sceneHash);
}

}  // namespace

Try tryFromParked(const LevelRef& level, const std::vector<Action>& prefix, const Outcome* expected, const Action& next,
                  const std::filesystem::path& scratch) {
    static std::vector<Parked> parked;
    static long clock = 0;
    static int starts = 0;
    const std::string key = levelKey(level);
    auto best = parked.end();
    for (auto it = parked.begin(); it != parked.end(); ++it)
        if (it->level == key && it->prefix.size() <= prefix.size() &&
            std::equal(it->prefix.begin(), it->prefix.end(), prefix.begin()) &&
            (best == parked.end() || it->prefix.size() > best->prefix.size()))
            best = it;
    if (best == parked.end()) {
        // A level's first try: its start, in a store folder of its own (the
        // processes parked from it hold that folder's lock together).
        Parked p{key, {}, {}, {}, 0};
        p.at = Checkpoint::start(level, scratch / ("tries-" + std::to_string(++starts)), p.last);
        parked.push_back(std::move(p));
        best = parked.end() - 1;
    }
    best->used = ++clock;
    Checkpoint run = best->at.fork();
    Outcome last = best->last;
    std::size_t played = best->prefix.size();
    // As replay() plays them: on while each move lands.
    for (; played < prefix.size() && last.result == Result::Landed; ++played) last = run.perform(int(played), prefix[played]);
    replayedAsBefore(level, prefix, played, last, expected, next);
    const bool landed = last.result == Result::Landed;
    if (landed && best->prefix.size() < prefix.size()) {
        if (int(parked.size()) >= kParkedTries)
            parked.erase(std::min_element(parked.begin(), parked.end(),
                                          [](const Parked& a, const Parked& b) { return a.used < b.used; }));
        parked.push_back({key, prefix, last, run.fork(), ++clock});
    }
    Try t = run.look(int(prefix.size()), landed ? &next : nullptr);
    if (!landed) t.outcome = last;
    return t;
}

}  // namespace sh::solver
