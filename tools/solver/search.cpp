#include "search.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <set>
#include <stdexcept>
#include <tuple>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/objects.h"
#include "engine/scene_loader.h"
#include "remote.h"

namespace sh::solver {

std::size_t MovesHash::operator()(const std::vector<Action>& m) const {
    std::size_t h = m.size();
    for (const Action& a : m)
        h = h * 1000003u ^ (std::size_t(a.hold) | std::size_t(a.wait) << 8 | std::size_t(a.turn) << 30 | std::size_t(a.shoot) << 31);
    return h;
}

namespace {
std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

void pin(LevelRef& level, const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    // The scene found as the runtime finds it (engine/runtime.cpp, loadSceneNow).
    const bool named = !level.buildList.empty();
    const fs::path listFile = named ? level.buildList : fs::path(SH_CONTENT_DIR) / "build.json";
    const auto list = engine::readBuildListFile(listFile);
    auto it = list.find(level.index());
    if (it == list.end()) return;  // left to the run, which says so as the game would
    fs::path scene = it->second;
    if (!named) scene = fs::path(SH_CONTENT_DIR) / scene;
    else if (!fs::exists(scene)) scene = listFile.parent_path() / scene;
    const std::string bytes = bytesOf(scene);
    fs::create_directories(dir);
    const fs::path copy = fs::absolute(dir / ("scene-" + std::to_string(level.index()) + ".json"));
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
    const fs::path pinnedList = dir / ("build-" + std::to_string(level.index()) + ".json");
    std::ofstream(pinnedList, std::ios::trunc) << nlohmann::json{{"scenes", {{std::to_string(level.index()), copy.string()}}}}.dump();
    level.pinned = pinnedList;
    level.scene = scene;
    level.sceneHash = std::hash<std::string>{}(bytes);
}

std::string pinnedSceneChanged(const LevelRef& level) {
    if (level.pinned.empty() || std::hash<std::string>{}(bytesOf(level.scene)) == level.sceneHash) return {};
    return level.scene.string() + " changed while the solver worked on " + level.name() + "; solve it again";
}

std::string LevelRef::name() const { return "level " + std::to_string(level) + " (" + std::string(1, variant) + ")"; }

namespace {

float distance(Vec3 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

/// A landing as the search tells places apart: the ground it stands on, the
/// unit of its place along it, stars and carrots, and how long the rabbit has
/// waited there (a long wait on still ground is a new state of the level).
using Key = std::tuple<int, int, int, int, int, int>;
Key keyOf(const engine::RabbitState& s, int waited) {
    return {s.groundId, int(std::lround(s.position.x)), int(std::lround(s.position.y)), s.stars, s.carrots, waited};
}
/// Whether the rabbit stands on its ground's top rather than clinging to its
/// side (touching a wall counts as ground to the rabbit, which may jump from there).
bool onTop(const engine::RabbitState& s) { return s.position.x >= s.groundLeft && s.position.x <= s.groundRight; }
/// Moves that end alike: the same ground (its top or its side), stars and
/// carrots after the same turn, throw and wait.
using Group = std::tuple<int, bool, int, int, bool, bool, int>;
Group groupOf(const Action& a, const engine::RabbitState& s) {
    return {s.groundId, onTop(s), s.stars, s.carrots, a.turn, a.shoot, a.wait};
}

/// Living monsters: bodies tagged "enemy" with a behaviour (not spikes), not
/// on the dead bodies' layer.
std::vector<Vec2> monstersOf(engine::Runtime& rt) {
    std::vector<Vec2> out;
    for (engine::ObjectImpl* o : rt.objects())
        if (o->tag() == "enemy" && o->layer() != 10 && o->behaviourCount() > 0 && !o->destroyed && o->activeInHierarchy())
            out.push_back({o->position().x, o->position().y});
    return out;
}

constexpr float kThrowReach = 30.0f;  // units ahead a carrot is worth throwing at a monster
constexpr float kThrowHeight = 6.0f;  // units above or below

/// Whether a carrot thrown facing `facing` (+1 right, -1 left) from `at` can
/// meet a monster: elsewhere a throw only spends a carrot.
bool worthThrowing(Vec3 at, float facing, const std::vector<Vec2>& monsters) {
    for (Vec2 m : monsters) {
        const float ahead = (m.x - at.x) * facing;
        if (ahead > -1.0f && ahead < kThrowReach && std::fabs(m.y - at.y) < kThrowHeight) return true;
    }
    return false;
}

constexpr int kLongWaitStep = 150;  // frames between the long waits offered from a landing
constexpr int kLongWaitMax = 720;   // 12 s: the longest cycle of a moving thing in a level

/// Moves tried from a landing, in tiers: each later tier is tried only when the
/// search comes back to that landing, after the more promising ones.
std::vector<Action> movesOfTier(int tier, const engine::RabbitState& s, int waited, bool waitsMatter,
                                const std::vector<Vec2>& monsters) {
    std::vector<int> waits, holds;
    switch (tier) {
        case 0: waits = {0}; for (int h = 16; h <= 80; h += 4) holds.push_back(h); break;
        case 1: waits = {0}; for (int h = 18; h <= 78; h += 4) holds.push_back(h); break;
        case 2: waits = {30, 60}; for (int h = 16; h <= 80; h += 4) holds.push_back(h); break;
        case 3: waits = {90, 120, 150}; for (int h = 16; h <= 80; h += 4) holds.push_back(h); break;
        default: return {};
    }
    std::vector<Action> out;
    // On a moving platform, riding it is a move too.
    if (tier == 0 && s.onPlatform)
        for (int w : {20, 40, 60, 90, 120})
            if (waited + w <= kLongWaitMax) out.push_back({false, false, w, 0});
    // Long waits for something slow (a ferry, a patrol, a swing, a thrower) are
    // rides too: landings of their own, searched from like any other, up to a
    // full cycle of the slowest moving thing. Only from a landing that has not
    // waited already: with the later tiers' waits they cover every half second.
    // They stay even where nothing near moves: what they wait for may be far.
    if (tier == 3 && !waited)
        for (int w = kLongWaitStep; w <= kLongWaitMax; w += kLongWaitStep) out.push_back({false, false, w, 0});
    if (!waitsMatter && waits[0] > 0) return out;
    for (int shoot = 0; shoot <= (s.carrots > 0 ? 1 : 0); ++shoot)
        for (int turn = 0; turn <= 1; ++turn) {
            if (shoot && !worthThrowing(s.position, (s.facing < 0 ? -1.0f : 1.0f) * (turn ? -1.0f : 1.0f), monsters)) continue;
            for (int w : waits)
                for (int h : holds) out.push_back({turn == 1, shoot == 1, w, h});
        }
    return out;
}
constexpr int kTiers = 4;
constexpr float kEdgeMargin = 1.5f;  // units from a ground's edge below which a landing is held back
constexpr float kEdgeCost = 6.0f;    // units of distance per unit closer to the edge
constexpr float kTierPenalty = 4.0f;  // units of distance a later tier is held back by

constexpr int kStirFrames = 150;     // frames a landing is watched for anything moving near it
constexpr float kStirRadius = 30.0f; // units around the rabbit where a moving thing can meet a jump

/// Where everything with a body stands (the rabbit aside), and whether it is there at all.
std::map<int, Vec3> bodiesNear(engine::Runtime& rt, Vec3 at) {
    std::map<int, Vec3> out;
    for (engine::ObjectImpl* o : rt.objects()) {
        if (!o->body_ || !o->body_->b2 || o->destroyed || !o->activeInHierarchy() || o->name() == "tavsan") continue;
        const Vec3 p = o->position();
        if (std::hypot(p.x - at.x, p.y - at.y) <= kStirRadius) out[o->id()] = p;
    }
    return out;
}

}  // namespace

bool stirsWhileWaiting(const LevelRef& level, const std::vector<Action>& prefix, const std::filesystem::path& scratch) {
    LevelRun run(level.index(), level.variant, scratch, level.runList());
    const Play p = replay(run, prefix);
    if (p.actions.size() != prefix.size() || p.outcomes.back().result != Result::Landed) return true;
    const engine::RabbitState start = p.outcomes.back().at;
    if (start.onPlatform) return true;
    std::map<int, Vec3> before = bodiesNear(run.rt(), start.position);
    for (int f = 1; f <= kStirFrames; ++f) {
        run.frame();
        if (f % 10) continue;
        const engine::RabbitState s = run.rabbit();
        if (!s.found || s.dead || s.finished || !s.grounded || std::fabs(s.position.x - start.position.x) > 0.05f) return true;
        std::map<int, Vec3> now = bodiesNear(run.rt(), start.position);
        if (now.size() != before.size()) return true;
        for (const auto& [id, at] : now) {
            auto it = before.find(id);
            if (it == before.end() || std::hypot(it->second.x - at.x, it->second.y - at.y) > 0.02f) return true;
        }
        before = std::move(now);
    }
    return false;
}

namespace {

struct Node {
    std::vector<Action> actions;
    Outcome outcome;
    std::vector<Vec2> starsLeft;
    std::vector<Vec2> monsters;
    int tier = 0;
    int waited = 0;  // frames of long waits that led to this landing without a jump
    int stirs = -1;  // whether anything near moves while the rabbit waits here: -1 not yet looked
    float score = 0;
    long order = 0;
};

struct Worse {
    bool operator()(const Node* a, const Node* b) const {
        if (a->score != b->score) return a->score > b->score;
        return a->order > b->order;
    }
};

}  // namespace

void replayedAsBefore(const LevelRef& level, const std::vector<Action>& prefix, std::size_t played, const Outcome& last,
                      const Outcome* expected, const Action& next) {
    if (played == prefix.size() && (!expected || last.frame == expected->frame)) return;
    // Name the move, so that the fault can be played again.
    const Action& m = played == 0 ? next : prefix[played - 1];
    std::string why = level.name() + ": a play-through did not replay the same way twice: move " +
                      std::to_string(played) + " of " + std::to_string(prefix.size()) + " (turn " +
                      std::to_string(m.turn) + ", throw " + std::to_string(m.shoot) + ", wait " + std::to_string(m.wait) +
                      ", hold " + std::to_string(m.hold) + ") ended " + resultName(last.result) + " at frame " +
                      std::to_string(last.frame) + (expected ? ", first " + std::string(resultName(expected->result)) +
                                                                 " at frame " + std::to_string(expected->frame) : std::string());
    const std::string changed = pinnedSceneChanged(level);
    throw std::runtime_error(why + (changed.empty() ? "" : " (" + changed + ")"));
}

void readTry(LevelRun& run, Try& t) {
    for (Vec2 s : engine::readLayout(run.rt()).stars) t.starsLeft.push_back(s);
    t.monsters = monstersOf(run.rt());
}

Try tryMove(const LevelRef& level, const std::vector<Action>& prefix, const Outcome* expected, const Action& next,
            const std::filesystem::path& scratch) {
    LevelRun run(level.index(), level.variant, scratch, level.runList());
    Play p = replay(run, prefix);
    const Outcome& last = p.outcomes.back();
    replayedAsBefore(level, prefix, p.actions.size(), last, expected, next);
    Try t;
    t.outcome = last.result == Result::Landed ? perform(run, next) : last;
    readTry(run, t);
    return t;
}

SearchResult search(const LevelRef& level, const SearchOptions& opt, Pool& pool, const std::vector<Action>& from) {
    SearchResult res;
    // The start, and the level's layout.
    Try start;
    engine::LevelLayout layout;
    pool.run(1, [&](int, const std::filesystem::path& dir) {
        LevelRun run(level.index(), level.variant, dir, level.runList());
        layout = engine::readLayout(run.rt());
        const Play p = replay(run, from);
        start.outcome = p.outcomes.back();
        if (p.actions.size() != from.size()) start.outcome.result = Result::Lost;
        start.starsLeft = engine::readLayout(run.rt()).stars;
        start.monsters = monstersOf(run.rt());
    });
    if (!layout.hasFinish) return res.why = "the level has no finish place", res;
    if (start.outcome.result != Result::Landed)
        return res.why = std::string("the rabbit does not come to rest at the start: ") + resultName(start.outcome.result), res;
    const int starsWanted = opt.allStars ? 3 : 0;
    if (opt.allStars && layout.stars.size() < 3)
        return res.why = "the level holds " + std::to_string(layout.stars.size()) + " stars, not three", res;

    auto distanceScore = [&](const engine::RabbitState& s, const std::vector<Vec2>& starsLeft) {
        // A witness for the bot may end in a death too: the nearest hazard or the finish.
        if (opt.acceptDeath) {
            float d = distance(s.position, layout.finish);
            for (Vec2 e : layout.enemies) d = std::min(d, distance(s.position, e));
            return d;
        }
        if (s.stars < starsWanted && !starsLeft.empty()) {
            float nearest = 1e9f;
            for (Vec2 st : starsLeft) nearest = std::min(nearest, distance(s.position, st));
            return float(starsWanted - s.stars) * 1000.0f + nearest;
        }
        return distance(s.position, layout.finish);
    };

    auto score = [&](const engine::RabbitState& s, const std::vector<Vec2>& starsLeft) {
        // Landings near an edge come later: a play that stands mid-ground forgives more.
        const float margin = std::min(s.position.x - s.groundLeft, s.groundRight - s.position.x);
        const float edge = !opt.acceptDeath && s.groundId && !s.onPlatform && margin < kEdgeMargin ? (kEdgeMargin - margin) * kEdgeCost : 0;
        return edge + distanceScore(s, starsLeft);
    };
    std::vector<std::unique_ptr<Node>> nodes;
    std::priority_queue<Node*, std::vector<Node*>, Worse> open;
    std::set<Key> seen;
    long order = 0;
    const Node* nearest = nullptr;  // the landing nearest the finish, for the designer
    float nearestDistance = 0;
    auto add = [&](std::vector<Action> actions, const Try& t, int waited, float penalty) {
        auto n = std::make_unique<Node>();
        n->actions = std::move(actions);
        n->waited = waited;
        n->outcome = t.outcome;
        n->starsLeft = t.starsLeft;
        n->monsters = t.monsters;
        n->score = score(t.outcome.at, t.starsLeft) + penalty;
        n->order = order++;
        const float d = distance(t.outcome.at.position, layout.finish);
        if (!nearest || d < nearestDistance) nearest = n.get(), nearestDistance = d;
        open.push(n.get());
        nodes.push_back(std::move(n));
    };
    seen.insert(keyOf(start.outcome.at, 0));
    add(from, start, 0, 0);

    auto keyOfMove = [](const Node& n, const Action& m) {
        std::vector<Action> key = n.actions;
        key.push_back(m);
        return key;
    };
    while (!open.empty() && res.expansions < opt.maxExpansions) {
        Node* node = open.top();
        open.pop();
        ++res.expansions;
        // Waits are tried only where waiting changes something near the rabbit.
        if (node->tier >= 2 && node->stirs < 0) {
            node->stirs = stirsAnswer(pool.ask({stirsRequest(level, node->actions)}, opt.priority)[0]);
            ++res.tries;
        }
        const std::vector<Action> moves = movesOfTier(node->tier, node->outcome.at, node->waited, node->stirs != 0, node->monsters);
        if (moves.empty()) --res.expansions;  // a tier left out costs nothing
        std::vector<Try> tries(moves.size());
        // What the threads play: this landing's moves not played before.
        struct Task {
            Action move;
            int slot;  // index into tries
        };
        std::vector<Task> tasks;
        std::vector<std::shared_ptr<TryCache::Entry>> mine, theirs;  // by slot: kept for the cache, or waited for
        if (opt.cache) mine.resize(moves.size()), theirs.resize(moves.size());
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (opt.cache) {
                std::lock_guard lock(opt.cache->m);
                auto [it, added] = opt.cache->tries.try_emplace(keyOfMove(*node, moves[i]), nullptr);
                if (!added) {
                    theirs[i] = it->second;
                    continue;
                }
                it->second = mine[i] = std::make_shared<TryCache::Entry>();
            }
            tasks.push_back({moves[i], int(i)});
        }
        // Tries in play elsewhere are never waited for before this search's own are in.
        auto settle = [&](bool failed) {
            if (!opt.cache) return;
            std::lock_guard lock(opt.cache->m);
            for (const Task& t : tasks) {
                mine[t.slot]->failed = failed, mine[t.slot]->done = true;
                if (!failed) mine[t.slot]->t = tries[t.slot];
            }
            opt.cache->changed.notify_all();
        };
        // Where waits are next asked of this landing, whether they matter is
        // looked at alongside its tier before.
        const bool lookForStirs = node->tier == 1 && node->stirs < 0 && !tasks.empty();
        std::vector<std::string> requests;
        if (lookForStirs) requests.push_back(stirsRequest(level, node->actions));
        for (const Task& t : tasks) requests.push_back(tryRequest(level, node->actions, &node->outcome, t.move));
        try {
            const std::vector<std::string> answers = pool.ask(requests, opt.priority);
            if (lookForStirs) node->stirs = stirsAnswer(answers[0]) ? 1 : 0;
            for (std::size_t i = 0; i < tasks.size(); ++i) tries[tasks[i].slot] = tryAnswer(answers[i + (lookForStirs ? 1 : 0)]);
        } catch (...) {
            settle(true);
            throw;
        }
        settle(false);
        res.tries += long(requests.size());
        if (opt.cache) {
            std::unique_lock lock(opt.cache->m);
            for (std::size_t i = 0; i < moves.size(); ++i) {
                if (!theirs[i]) continue;
                opt.cache->changed.wait(lock, [&] { return theirs[i]->done; });
                if (theirs[i]->failed) throw std::runtime_error(level.name() + ": a try the other search played failed");
                tries[i] = theirs[i]->t;
            }
        }
        // The first move (in order) that finishes as asked wins.
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const Outcome& o = tries[i].outcome;
            if ((o.result == Result::Finished && o.at.stars >= starsWanted) || (opt.acceptDeath && o.result == Result::Died)) {
                res.solved = true;
                res.play.actions = node->actions;
                res.play.actions.push_back(moves[i]);
                return res;
            }
        }
        // New landings: of the moves that end alike, the middle hold, so that
        // the play lands mid-ground and its holds sit well inside their windows.
        std::map<Group, std::vector<std::size_t>> alike;
        std::vector<Group> groups;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            const Outcome& o = tries[i].outcome;
            if (o.result != Result::Landed) continue;
            const Group g = groupOf(moves[i], o.at);
            if (!alike.count(g)) groups.push_back(g);
            alike[g].push_back(i);
        }
        for (const Group& g : groups) {
            const auto& group = alike[g];
            const std::size_t pick = group[group.size() / 2];
            const Action& m = moves[pick];
            // A move without a jump adds to the wait; a jump starts afresh.
            const int waited = m.hold == 0 ? node->waited + m.wait : 0;
            const Key k = keyOf(tries[pick].outcome.at, waited);
            if (!seen.insert(k).second) continue;
            std::vector<Action> actions = node->actions;
            actions.push_back(m);
            // A long wait is held back by its length: most landings need none.
            const float penalty = m.hold == 0 && m.wait >= kLongWaitStep ? 2 * kTierPenalty * float(m.wait) / kLongWaitStep : 0;
            add(std::move(actions), tries[pick], waited, penalty);
        }
        if (node->tier + 1 < kTiers) {
            node->tier += 1;
            node->score += kTierPenalty;
            node->order = order++;
            open.push(node);
        }
    }
    res.why = open.empty() ? "every landing within reach was tried; none leads to the finish"
                           : "gave up after " + std::to_string(res.expansions) + " landings";
    if (opt.allStars) res.why += " with three stars";
    if (nearest) {
        const engine::RabbitState& at = nearest->outcome.at;
        char where[160];
        std::snprintf(where, sizeof where, "; nearest the finish it stood at (%.1f, %.1f) on \"%s\" with %d stars, frame %d, after %zu moves",
                      at.position.x, at.position.y, at.ground.c_str(), at.stars, nearest->outcome.frame, nearest->actions.size());
        res.why += where;
        res.nearest = nearest->actions;
    }
    return res;
}

}  // namespace sh::solver
