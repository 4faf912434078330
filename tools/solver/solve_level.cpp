/*
 * Finds, proves and files the play-throughs of one level, or measures an earlier winning one's
 * hold windows again. A solve pins the scene into a scratch folder, then runs the three-star
 * search on a thread of its own and the plain one on the caller's. Each side records what it
 * found, replays it as a check and writes it; the winning side also measures windows. Once both
 * are joined, their parts go into one JSON report, which the second entry point reads back and
 * rewrites.
 */
#include "solve_level.h"

#include <unistd.h>

#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/scene_loader.h"
#include "recording.h"
#include "windows.h"

namespace sh::solver {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Level 7, variant b, kind "win" gives level-07-b.win.json. Both entry points name the report
// through here, so measuring again needs the same folders as the solve.
fs::path fileFor(const SolveOptions& o, const LevelRef& l, const char* kind) {
    const fs::path dir = o.outDir.empty() ? o.contentDir / "levels" / "recordings" : o.outDir;
    char name[64];
    std::snprintf(name, sizeof name, "level-%02d-%c.%s.json", l.level, l.variant, kind);
    return dir / name;
}

// Two decimals: 3.14159 becomes 314, then 3.14. The division is in double, as a float quotient
// would print stray digits in the JSON.
double rounded(float v) { return double(std::lround(double(v) * 100)) / 100; }
double tenths(double seconds) { return std::round(seconds * 10) / 10; }
double secondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// This process's scratch folder for one level, removed when the level is done;
// a folder for each level and variant, since several are solved at once.
struct LevelScratch {
    fs::path dir;
    explicit LevelScratch(const LevelRef& l) {
        char name[96];
        std::snprintf(name, sizeof name, "springhare-solve-%d-%02d-%c", int(::getpid()), l.level, l.variant);
        dir = scratchRoot() / name;
    }
    ~LevelScratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The outcomes begin with the state before the first move, so move i ended in outcome i + 1 and
// three moves need four outcomes. Windows may be null; otherwise there must be one for every move,
// rides included.
json movesJson(const Play& p, const std::vector<Window>* windows) {
    json moves = json::array();
    for (std::size_t i = 0; i < p.actions.size(); ++i) {
        const Action& a = p.actions[i];
        const Outcome& o = p.outcomes[i + 1];
        json m = {{"turn", a.turn}, {"throw", a.shoot}, {"wait", a.wait}, {"hold", a.hold},
                  {"result", resultName(o.result)},
                  {"at", json::array({rounded(o.at.position.x), rounded(o.at.position.y)})},
                  {"frame", o.frame}};
        if (a.hold == 0) m["ride"] = true;
        else if (windows) m["window"] = json::array({(*windows)[i].lo, (*windows)[i].hi});
        moves.push_back(m);
    }
    return moves;
}

// A level's difficulty: its narrowest window and the number of jumps. Rides
// (waits on a platform) are moves without a hold: not jumps.
void noteNarrowest(json& report, const std::vector<Action>& actions, const std::vector<Window>& windows) {
    // Jumps are numbered from 1 with rides left out: widths 9, a ride, 4 and 4 give three jumps,
    // narrowest 4, at jump 2, since a later tie does not replace the first. All three figures stay
    // 0 when there is no jump.
    int jumps = 0, narrowest = 0, narrowJump = 0;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (actions[i].hold == 0) continue;
        ++jumps;
        if (narrowJump == 0 || windows[i].width() < narrowest) narrowest = windows[i].width(), narrowJump = jumps;
    }
    report["narrowest_window"] = narrowest;
    report["narrowest_jump"] = narrowJump;
    report["jumps"] = jumps;
}

}  // namespace

// A play-through that is missing or fails its check becomes text in the report and the summary's
// problems. An exception from a search itself reaches the caller, after the three-star thread has
// ended, and no report is written.
SolveSummary solveLevel(const LevelRef& asked, const SolveOptions& o, Pool& pool, std::ostream& log) {
    const auto t0 = std::chrono::steady_clock::now();
    SolveSummary sum;
    json report = {{"level", asked.level}, {"variant", std::string(1, asked.variant)}, {"index", asked.index()}};
    const auto list = asked.buildList.empty() ? engine::readBuildList(o.contentDir) : engine::readBuildListFile(asked.buildList);
    if (auto it = list.find(asked.index()); it != list.end()) report["scene"] = it->second;
    // Declared ahead of the thread and its join guard, so the folder is removed only after the
    // three-star side has stopped using it.
    const LevelScratch scratchDir(asked);
    const fs::path& scratch = scratchDir.dir;
    LevelRef level = asked;
    pin(level, scratch / "pinned");

    // Both searches at once, on the same workers, and the windows of the
    // winning play-through as soon as it is found while the three-star search
    // goes on: the workers take the windows' plays first, the plain finish's
    // next, the three stars' after. A three-star play-through also wins,
    // should the search for the plain finish lose its way. The searches share
    // their tries (they begin alike), and each is what it would be alone.
    TryCache cache;
    // Forked before the three-star search's thread starts.
    const double busyBefore = pool.processes().busySeconds();
    // Recordings and their checks play in this process, one at a time, of
    // every level solved at once.
    static std::mutex recordOne;
    // What one side of the solve produces. Each thread writes its own, so no lock guards them, and
    // the solving thread looks into the three-star one only after a join.
    struct Part {
        SearchResult found;
        double seconds = 0;
        json part;
        bool proven = false;
        std::string problems;
    };
    auto find = [&](bool allStars, Part& p) {
        SearchOptions so;
        so.allStars = allStars;
        so.maxExpansions = o.maxExpansions;
        so.cache = &cache;
        so.priority = allStars ? kPriorityStars : kPriorityWin;
        const auto searchStart = std::chrono::steady_clock::now();
        p.found = search(level, so, pool);
        p.seconds = secondsSince(searchStart);
    };
    // The part starts in its unsolved form and is replaced whole once recording, check, windows
    // and file writing have gone through, so a failure in one of those leaves solved false, with
    // the reason added.
    auto prove = [&](bool allStars, Part& p, bool borrowed) {
        const char* kind = allStars ? "stars" : "win";
        const SearchResult& found = p.found;
        p.part = {{"solved", false}, {"expansions", found.expansions}};
        if (!found.solved) {
            p.part["why"] = found.why;
            // The moves to where it got, for a designer to play (turn, throw, wait, hold).
            json nearest = json::array();
            for (const Action& a : found.nearest) nearest.push_back(json::array({int(a.turn), int(a.shoot), a.wait, a.hold}));
            if (!found.nearest.empty()) p.part["nearest_moves"] = nearest;
            p.problems += level.name() + ": no " + (allStars ? "three-star " : "") + "play-through: " + found.why + "\n";
            return;
        }
        try {
            Recording r;
            {
                std::lock_guard lock(recordOne);
                r = record(level, found.play.actions, allStars, scratch / kind);
                const std::string bad = verify(r.text, scratch / kind);
                if (!bad.empty()) {
                    // A scene file that changed since it was pinned is named in place of the
                    // mismatch verify() found.
                    const std::string changed = pinnedSceneChanged(level);
                    throw std::runtime_error(level.name() + ": the recording does not replay: " + (changed.empty() ? bad : changed));
                }
            }
            std::vector<Window> windows;
            const auto windowsStart = std::chrono::steady_clock::now();
            long long windowPlays = 0;
            if (!allStars) windows = holdWindows(level, found.play.actions, pool, &windowPlays);
            const double windowsSeconds = secondsSince(windowsStart);
            // Written after the windows, so a play-through whose windows could not be measured
            // leaves no new recording.
            writeAtomically(fileFor(o, level, kind), r.text);
            int jumps = 0;
            for (const Action& a : r.play.actions) jumps += a.hold > 0;
            p.part = {{"solved", true}, {"expansions", found.expansions}, {"jumps", jumps},
                      {"frames", r.frames}, {"seconds", tenths(r.frames * kFrameSeconds)},
                      {"stars", r.stars}, {"moves", movesJson(r.play, allStars ? nullptr : &windows)},
                      {"search_seconds", tenths(p.seconds)}, {"search_tries", found.tries}};
            if (!allStars) {
                p.part["windows_seconds"] = tenths(windowsSeconds);
                p.part["windows_plays"] = windowPlays;
            }
            if (borrowed) p.part["note"] = "the search for the finish alone found none; this is the three-star play-through";
            // Only the winning side, on the solving thread, touches the shared report, so the two
            // threads never write it at once.
            if (!allStars) noteNarrowest(report, found.play.actions, windows);
            p.proven = true;
        } catch (const std::exception& e) {
            p.part["why"] = e.what();
            p.problems += std::string(e.what()) + "\n";
        }
    };
    Part stars, win;
    // An exception leaving a thread's function would end the process, so it is kept here and
    // rethrown after the join.
    std::exception_ptr starsFailed;
    std::thread starsThread([&] {
        try {
            find(true, stars);
            prove(true, stars, false);
        } catch (...) {
            starsFailed = std::current_exception();
        }
    });
    // Should the plain search throw, destroying a thread still joinable would end the process.
    // Declared after everything the thread refers to, this guard joins before those objects go.
    struct Join {
        std::thread& t;
        ~Join() {
            if (t.joinable()) t.join();
        }
    } join{starsThread};
    find(false, win);
    bool borrowed = false;
    if (!win.found.solved) {
        // The plain search ended without a finish, so there is nothing to prove until the
        // three-star side is done; the join also makes its result fit to read here.
        starsThread.join();
        if (starsFailed) std::rethrow_exception(starsFailed);
        if (stars.found.solved) {
            // Only the moves and the solved flag are borrowed: the expansions and tries reported
            // stay those of the plain search.
            win.found.play = stars.found.play, win.found.solved = borrowed = true;
        }
    }
    prove(false, win, borrowed);
    // Already joined when the plain search found nothing, and joining twice would throw.
    if (starsThread.joinable()) starsThread.join();
    if (starsFailed) std::rethrow_exception(starsFailed);
    report["stars"] = stars.part;
    report["win"] = win.part;
    sum.stars = stars.proven;
    sum.win = win.proven;
    sum.problems = stars.problems + win.problems;
    sum.seconds = secondsSince(t0);
    report["solve_seconds"] = tenths(sum.seconds);
    // How much of the solve the workers were playing (1: every one, all the time).
    const double busy = (pool.processes().busySeconds() - busyBefore) / (sum.seconds * pool.size());
    report["workers"] = {{"count", pool.size()}, {"busy", std::round(busy * 100) / 100}};
    writeAtomically(fileFor(o, level, "report"), report.dump(2) + "\n");
    log << level.name() << ": " << (sum.win ? "finish" : "NO finish") << ", " << (sum.stars ? "three stars" : "NO three stars");
    if (report.contains("narrowest_window"))
        log << ", narrowest window " << report["narrowest_window"] << " frames over " << report["jumps"] << " jumps";
    log << " (" << report["solve_seconds"] << " s, workers busy " << std::lround(busy * 100) << " %)\n";
    return sum;
}

SolveSummary remeasureWindows(const LevelRef& asked, const SolveOptions& o, Pool& pool, std::ostream& log) {
    const auto t0 = std::chrono::steady_clock::now();
    SolveSummary sum;
    const fs::path from = fileFor(o, asked, "report");
    json report;
    try {
        std::ifstream in(from, std::ios::binary);
        if (!in) throw std::runtime_error("cannot be read");
        report = json::parse(in);
    } catch (const std::exception& e) {
        sum.problems = from.string() + ": " + e.what() + "\n";
        return sum;
    }
    const LevelScratch scratchDir(asked);
    const fs::path& scratch = scratchDir.dir;
    LevelRef level = asked;
    try {
        const json& win = report.at("win");
        if (!win.value("solved", false)) throw std::runtime_error("the report has no winning play-through to measure");
        std::vector<Action> actions;
        for (const json& m : win.at("moves"))
            actions.push_back({m.at("turn").get<bool>(), m.at("throw").get<bool>(), m.at("wait").get<int>(), m.at("hold").get<int>()});
        pin(level, scratch / "pinned");
        Play play;
        pool.run(1, [&](int, const fs::path& dir) {
            LevelRun run(level.index(), level.variant, dir, level.runList());
            play = replay(run, actions);
        });
        // The outcomes include the start, so 12 moves need 13. A replay that stops short with 5
        // outcomes played 4 moves and is reported as move 4 of 12.
        if (play.outcomes.size() != actions.size() + 1 || play.outcomes.back().result != Result::Finished)
            throw std::runtime_error("its winning moves no longer reach the finish (move " +
                                     std::to_string(play.outcomes.size() - 1) + " of " + std::to_string(actions.size()) + ")");
        long long plays = 0;
        const auto windowsStart = std::chrono::steady_clock::now();
        const std::vector<Window> windows = holdWindows(level, actions, pool, &plays);
        // The report is changed only from here on, after replay and measuring succeeded; the
        // search figures in this part are kept.
        json& part = report["win"];
        part["moves"] = movesJson(play, &windows);
        part["windows_seconds"] = tenths(secondsSince(windowsStart));
        part["windows_plays"] = plays;
        noteNarrowest(report, actions, windows);
        writeAtomically(from, report.dump(2) + "\n");
        // solveLevels() counts a level as failed unless both flags are set, so stars is set too,
        // although no three-star play is looked at here.
        sum.win = sum.stars = true;
    } catch (const std::exception& e) {
        sum.problems = level.name() + ": " + e.what() + "\n";
    }
    sum.seconds = secondsSince(t0);
    log << level.name() << ": ";
    if (sum.win) log << "narrowest window " << report["narrowest_window"] << " frames over " << report["jumps"] << " jumps";
    else log << "windows NOT measured";
    log << " (" << tenths(sum.seconds) << " s)\n";
    return sum;
}

}  // namespace sh::solver
