// The solver on small fixture levels (tests/fixtures/solver): what a move
// becomes, the recordings it keeps, the windows it measures, the bot's check.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "bot.h"
#include "checkpoints.h"
#include "engine/level_state.h"
#include "engine/scenario.h"
#include "recording.h"
#include "remote.h"
#include "solve_level.h"
#include "solve_many.h"
#include "windows.h"
#include "workers.h"

namespace fs = std::filesystem;
using namespace sh::solver;

namespace {

const fs::path kBuildList = fs::path(SH_TEST_FIXTURES) / "solver" / "build.json";
LevelRef open(char v = 'c') { return {1, v, kBuildList}; }      // a pit, a bank, three stars
LevelRef walled(char v = 'c') { return {2, v, kBuildList}; }    // the finish beyond a high wall
LevelRef endless(char v = 'a') { return {3, v, kBuildList}; }   // no edge on the left
LevelRef ferry(char v = 'c') { return {4, v, kBuildList}; }     // a ferry back for the rabbit only after 9 s

struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("solver-test-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Scratch() { fs::create_directories(dir); }
    ~Scratch() { fs::remove_all(dir); }
};

nlohmann::json readJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

Result firstMove(const LevelRef& l, const Action& a, const fs::path& dir) {
    return tryMove(l, {}, nullptr, a, dir).outcome.result;
}

}  // namespace

TEST(SolverMoves, EndAsTheLevelMakesThem) {
    Scratch s;
    struct Case {
        LevelRef level;
        Action move;
        Result expected;
    } cases[] = {
        {open(), {false, false, 0, 16}, Result::Landed},   // a hop on the start ground
        {open(), {false, false, 0, 60}, Result::Died},     // into the spiked pit
        {open(), {false, false, 0, 80}, Result::Landed},   // over it onto the bank
        {endless(), {true, false, 0, 80}, Result::Lost},   // off the open left edge, for ever
    };
    for (const Case& c : cases)
        EXPECT_EQ(resultName(firstMove(c.level, c.move, s.dir)), std::string(resultName(c.expected))) << "hold " << c.move.hold;
}

TEST(SolverMoves, PlayTheSceneAsItWasWhenTheSolveBegan) {
    Scratch s;
    fs::copy_file(fs::path(SH_TEST_FIXTURES) / "solver" / "open.json", s.dir / "open.json");
    std::ofstream(s.dir / "build.json") << R"({"scenes": {"3": "open.json"}})";
    LevelRef level{1, 'c', s.dir / "build.json"};
    pin(level, s.dir / "pinned");
    EXPECT_EQ(pinnedSceneChanged(level), "");
    {
        // A designer regenerates the scene half-way: its spiked pit is gone.
        std::ifstream in(s.dir / "open.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string spikes = "\"tag\": \"enemy\"";
        text.replace(text.find(spikes), spikes.size(), "\"tag\": \"yer\"");
        std::ofstream(s.dir / "open.json", std::ios::trunc) << text;
    }
    EXPECT_EQ(firstMove(level, {false, false, 0, 60}, s.dir / "run"), Result::Died);
    EXPECT_EQ(firstMove({1, 'c', s.dir / "build.json"}, {false, false, 0, 60}, s.dir / "run"), Result::Landed);
    EXPECT_NE(pinnedSceneChanged(level).find("open.json changed"), std::string::npos) << pinnedSceneChanged(level);
}

// Every try is played again from the start, so a play must repeat frame for
// frame: on a level with a moving platform, in two runs at once on two threads.
TEST(SolverMoves, RepeatFrameForFrame) {
    Scratch s;
    const std::vector<Action> moves = {{false, false, 0, 40}, {true, false, 30, 28}, {true, false, 200, 72}, {false, false, 60, 0}};
    auto trace = [&](const char* dir) {
        std::vector<float> t;
        LevelRun run(ferry().index(), 'c', s.dir / dir, kBuildList);
        settle(run);
        for (const Action& a : moves) {
            perform(run, a);
            const auto r = run.rabbit();
            t.insert(t.end(), {float(run.frameCount()), r.position.x, r.position.y, r.velocity.x, r.velocity.y});
        }
        return t;
    };
    std::vector<float> first, second;
    std::thread other([&] { second = trace("b"); });
    first = trace("a");
    other.join();
    EXPECT_EQ(first, second);
    EXPECT_EQ(trace("c"), first);
}

// The rabbit read through the lookup kept for a scene reads as a fresh lookup
// does: through a death on the spikes, a scene loaded again, and its first frames.
TEST(SolverMoves, ReadTheRabbitAsAFreshLookupDoes) {
    Scratch s;
    LevelRun run(open().index(), 'c', s.dir / "run", kBuildList);
    auto same = [&](const char* when) {
        const sh::engine::RabbitState kept = run.rabbit(), fresh = sh::engine::readRabbit(run.rt());
        EXPECT_EQ(kept.found, fresh.found) << when;
        EXPECT_EQ(kept.position.x, fresh.position.x) << when;
        EXPECT_EQ(kept.position.y, fresh.position.y) << when;
        EXPECT_EQ(kept.velocity.x, fresh.velocity.x) << when;
        EXPECT_EQ(kept.grounded, fresh.grounded) << when;
        EXPECT_EQ(kept.dead, fresh.dead) << when;
        EXPECT_EQ(kept.finished, fresh.finished) << when;
        EXPECT_EQ(kept.stars, fresh.stars) << when;
        EXPECT_EQ(kept.groundId, fresh.groundId) << when;
        EXPECT_EQ(kept.ground, fresh.ground) << when;
        return kept;
    };
    same("at the start");
    settle(run);
    ASSERT_EQ(perform(run, {false, false, 0, 60}).result, Result::Died);  // into the spiked pit
    for (int f = 0; f < 30; ++f) run.frame(), same("after the death");
    run.rt().loadSceneNow(open().index());
    EXPECT_FALSE(same("in the scene loaded again").dead);
    for (int f = 0; f < 30; ++f) run.frame(), same("in its first frames");
}

TEST(SolverRecordings, ReplayInTheScenarioRunnerAndReportWindows) {
    Scratch s;
    Pool pool(2, s.dir / "pool");
    SolveOptions o;
    o.outDir = s.dir / "out";
    std::ostringstream log;
    const SolveSummary sum = solveLevel(open(), o, pool, log);
    ASSERT_TRUE(sum.win && sum.stars) << log.str() << sum.problems;

    for (const char* kind : {"win", "stars"}) {
        const fs::path file = o.outDir / (std::string("level-01-c.") + kind + ".json");
        std::ostringstream out, err;
        EXPECT_EQ(sh::engine::runScenario(file, out, err), 0) << kind << ": " << out.str() << err.str();
    }
    const auto stars = readJson(o.outDir / "level-01-c.stars.json");
    EXPECT_EQ(stars["steps"].back()["expect"]["tavsan/tavsankontrol/starsayisi"], 3);

    const fs::path file = o.outDir / "level-01-c.report.json";
    const auto report = readJson(file);
    const auto& moves = report["win"]["moves"];
    ASSERT_FALSE(moves.empty());
    int narrowest = 1000;
    for (const auto& m : moves) {
        if (!m.contains("window")) continue;  // a ride on a platform
        const int lo = m["window"][0], hi = m["window"][1], hold = m["hold"];
        EXPECT_LE(lo, hold);
        EXPECT_GE(hi, hold);
        narrowest = std::min(narrowest, hi - lo + 1);
    }
    EXPECT_EQ(report["narrowest_window"], narrowest);
    EXPECT_EQ(report["jumps"], moves.size());

    // The windows measured again from the report, without a search, are the solve's own.
    auto wrong = report;
    for (auto& m : wrong["win"]["moves"]) m["window"] = {m["hold"], m["hold"]};
    wrong["narrowest_window"] = 1;
    std::ofstream(file) << wrong.dump();
    EXPECT_TRUE(remeasureWindows(open(), o, pool, log).win) << log.str();
    const auto again = readJson(file);
    EXPECT_EQ(again["win"]["moves"], report["win"]["moves"]);
    EXPECT_EQ(again["narrowest_window"], report["narrowest_window"]);

    // Moves that stop short of the finish: said so, and the report kept as it is.
    auto cut = report;
    cut["win"]["moves"].erase(cut["win"]["moves"].size() - 1);
    std::ofstream(file) << cut.dump();
    const SolveSummary bad = remeasureWindows(open(), o, pool, log);
    EXPECT_FALSE(bad.win);
    EXPECT_NE(bad.problems.find("no longer reach the finish"), std::string::npos) << bad.problems;
    EXPECT_EQ(readJson(file), cut);
}

TEST(SolverRecordings, ComeOutTheSameForVariantsSolvedAtOnce) {
    Scratch s;
    Pool pool(3, s.dir / "pool");
    const std::vector<LevelRef> levels = {open('a'), open('b'), open('c'), walled('a')};
    SolveOptions together, alone;
    together.maxExpansions = alone.maxExpansions = 40;  // the open level's needs; the walled one gives up soon
    together.outDir = s.dir / "together";
    alone.outDir = s.dir / "alone";
    std::ostringstream log;
    EXPECT_EQ(solveLevels(levels, together, pool, log), 1) << log.str();  // the walled level has no finish
    for (const LevelRef& l : levels) solveLevel(l, alone, pool, log);
    // Every variant's own lines, whole, once.
    for (const char* line : {"level 1 (a): finish", "level 1 (b): finish", "level 1 (c): finish", "level 2 (a): NO finish"}) {
        const std::string text = "\n" + log.str();
        EXPECT_NE(text.find(std::string("\n") + line), std::string::npos) << line << "\n" << text;
    }

    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const LevelRef& l : levels) {
        const std::string stem = "level-0" + std::to_string(l.level) + "-" + l.variant;
        for (const char* kind : {".win.json", ".stars.json"})
            EXPECT_EQ(fs::exists(together.outDir / (stem + kind)), fs::exists(alone.outDir / (stem + kind))) << stem << kind;
        for (const char* kind : {".win.json", ".stars.json"}) {
            if (fs::exists(alone.outDir / (stem + kind))) {
                EXPECT_EQ(slurp(together.outDir / (stem + kind)), slurp(alone.outDir / (stem + kind))) << stem << kind;
            }
        }
        const auto a = readJson(together.outDir / (stem + ".report.json")), b = readJson(alone.outDir / (stem + ".report.json"));
        for (const char* part : {"win", "stars"}) {
            EXPECT_EQ(a[part].value("moves", nlohmann::json()), b[part].value("moves", nlohmann::json())) << stem << " " << part;
            EXPECT_EQ(a[part].value("nearest_moves", nlohmann::json()), b[part].value("nearest_moves", nlohmann::json()))
                << stem << " " << part;
        }
        EXPECT_EQ(a.value("narrowest_window", -1), b.value("narrowest_window", -1)) << stem;
    }
}

TEST(SolverWaits, MatterOnlyWhereSomethingNearMoves) {
    Scratch s;
    EXPECT_FALSE(stirsWhileWaiting(open(), {}, s.dir));   // still ground, nothing alive near
    EXPECT_TRUE(stirsWhileWaiting(ferry(), {}, s.dir));   // the ferry leaves
}

TEST(SolverWaits, WaitAsLongAsTheFerryTakesToComeBack) {
    Scratch s;
    Pool pool(2, s.dir / "pool");
    const SearchResult found = search(ferry(), {}, pool);
    ASSERT_TRUE(found.solved) << found.why;
    // Standing still on the start until the ferry is back: longer than any single wait tier.
    int waited = 0, longest = 0;
    for (const Action& a : found.play.actions) {
        waited = a.hold == 0 ? waited + a.wait : a.wait;
        longest = std::max(longest, waited);
    }
    EXPECT_GE(longest, 240) << describeMoves(found.play.actions);
    const Recording r = record(ferry(), found.play.actions, false, s.dir / "rec");
    EXPECT_EQ(verify(r.text, s.dir / "rec"), "");
}

// On still ground and on a timed level (where later waits are re-timed), a
// window's ends lead on and the holds just outside do not; and the windows
// are the same on one thread as on several (where threads that would wait
// probe holds ahead, counted only if the hold before needed the same corrections).
TEST(SolverWindows, EndWhereAJumpNoLongerLeadsOn) {
    for (const LevelRef& level : {open(), ferry()}) {
        Scratch s;
        Pool pool(3, s.dir / "pool"), alone(1, s.dir / "alone");
        const SearchResult found = search(level, {}, pool);
        ASSERT_TRUE(found.solved) << found.why;
        const auto windows = holdWindows(level, found.play.actions, pool);
        ASSERT_EQ(windows.size(), found.play.actions.size());
        const auto oneByOne = holdWindows(level, found.play.actions, alone);
        for (std::size_t k = 0; k < windows.size(); ++k)
            EXPECT_TRUE(windows[k].lo == oneByOne[k].lo && windows[k].hi == oneByOne[k].hi)
                << level.name() << " jump " << k << ": " << windows[k].lo << "-" << windows[k].hi << " on three threads, "
                << oneByOne[k].lo << "-" << oneByOne[k].hi << " on one";
        auto finishes = [&](std::size_t k, int hold) {
            return holdLeadsOn(level, found.play.actions, int(k), hold, s.dir / "w");
        };
        for (std::size_t k = 0; k < windows.size(); ++k) {
            if (found.play.actions[k].hold == 0) continue;  // a ride or a wait has no window
            EXPECT_TRUE(finishes(k, windows[k].lo)) << level.name() << " jump " << k;
            EXPECT_TRUE(finishes(k, windows[k].hi)) << level.name() << " jump " << k;
            if (windows[k].lo > 1) {
                EXPECT_FALSE(finishes(k, windows[k].lo - 1)) << level.name() << " jump " << k;
            }
            if (windows[k].hi < kMaxHold) {
                EXPECT_FALSE(finishes(k, windows[k].hi + 1)) << level.name() << " jump " << k;
            }
        }
    }
}

TEST(SolverUnsolvable, IsReportedAndWritesNoRecording) {
    Scratch s;
    Pool pool(2, s.dir / "pool");
    SolveOptions o;
    o.outDir = s.dir / "out";
    o.maxExpansions = 6;
    std::ostringstream log;
    const SolveSummary sum = solveLevel(walled(), o, pool, log);
    EXPECT_FALSE(sum.win);
    EXPECT_FALSE(sum.stars);
    EXPECT_NE(sum.problems.find("no play-through"), std::string::npos) << sum.problems;
    EXPECT_NE(sum.problems.find("holds 0 stars"), std::string::npos) << sum.problems;
    EXPECT_FALSE(fs::exists(o.outDir / "level-02-c.win.json"));
    EXPECT_FALSE(fs::exists(o.outDir / "level-02-c.stars.json"));
    const auto report = readJson(o.outDir / "level-02-c.report.json");
    EXPECT_EQ(report["win"]["solved"], false);
    EXPECT_FALSE(report["win"]["why"].get<std::string>().empty());
}

TEST(SolverBot, FindsTheEndlessFallAndPassesAFairLevel) {
    Scratch s;
    Pool pool(2, s.dir / "pool");
    BotOptions o;  // seed 1: its third move leaves the endless ground to the left
    const BotReport bad = botCheck(endless('a'), o, pool);
    EXPECT_FALSE(bad.ok);
    ASSERT_FALSE(bad.problems.empty());
    EXPECT_NE(bad.problems[0].find("lost"), std::string::npos) << bad.problems[0];

    const BotReport good = botCheck(open('a'), o, pool);
    EXPECT_TRUE(good.ok) << (good.problems.empty() ? "" : good.problems[0]);
    EXPECT_GT(good.landings, 0);
}

// The worker processes: answers in the order asked, a play that throws and a
// worker that stops are reported (never waited for), and the rest go on.
TEST(SolverWorkers, AnswerInOrderAndReportWhatWentWrong) {
    Scratch s;
    Workers w(2, s.dir, [](const std::string& r, const fs::path&) -> std::string {
        if (r == "throw") throw std::runtime_error("no such move");
        if (r == "stop") ::_exit(3);
        return r + "!";
    });
    using Texts = std::vector<std::string>;
    EXPECT_EQ(w.map({"a", "b", "c", "d", "e"}), (Texts{"a!", "b!", "c!", "d!", "e!"}));
    auto failure = [&](const Texts& asked) {
        try {
            w.map(asked);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    EXPECT_EQ(failure({"a", "throw", "c"}), "no such move");
    EXPECT_EQ(w.map({"f"}), Texts{"f!"});
    EXPECT_NE(failure({"stop"}).find("stopped without answering"), std::string::npos);
    EXPECT_EQ(w.map({"g", "h", "i"}), (Texts{"g!", "h!", "i!"}));  // on the worker left
}

// Played on from processes parked at landings, the windows' probes and the
// search's tries answer exactly what plays replayed from the level's start do,
// on the timed level (where later moves are re-timed and re-aimed, so probes
// restart from landings after their jump): a probe's verdict, corrections and
// count of plays, with and without a hint; a try's end after every prefix of
// the play, each with its own next move and another, in whatever order they
// come; and a try that no longer ends where it first did is still an error
// naming the move.
TEST(SolverParked, AnswerAsPlaysFromTheStartDo) {
    Scratch s;
    Pool pool(2, s.dir / "pool");
    const LevelRef level = ferry();
    const SearchResult found = search(level, {}, pool);
    ASSERT_TRUE(found.solved) << found.why;
    const std::vector<Action>& play = found.play.actions;

    struct Probe {
        int k, hold;
        std::vector<int> hint;
    };
    std::vector<Probe> probes;
    std::vector<ProbeResult> replayed;
    for (int k = 0; k < int(play.size()); ++k) {
        if (play[k].hold == 0) continue;
        std::vector<int> hint;
        for (int hold = play[k].hold; hold <= std::min(kMaxHold, play[k].hold + 8); ++hold) {
            probes.push_back({k, hold, hint});
            replayed.push_back(probeHold(level, play, k, hold, hint, s.dir / "replays"));
            if (replayed.back().on) hint = replayed.back().ways;
        }
    }
    std::vector<std::string> requests;
    for (const Probe& p : probes) requests.push_back(probeRequest(level, play, p.k, p.hold, p.hint));
    std::vector<std::string> answers = pool.processes().map(requests);
    int restarted = 0;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const ProbeResult parked = probeAnswer(answers[i]);
        const std::string what = "jump " + std::to_string(probes[i].k) + " held " + std::to_string(probes[i].hold);
        EXPECT_EQ(parked.on, replayed[i].on) << what;
        EXPECT_EQ(parked.plays, replayed[i].plays) << what;
        EXPECT_EQ(parked.ways, replayed[i].ways) << what;
        restarted += replayed[i].plays > 1;
    }
    EXPECT_GT(restarted, 0);

    LevelRun run(level.index(), level.variant, s.dir / "first", kBuildList);
    const std::vector<Outcome> landings = replay(run, play).outcomes;
    ASSERT_EQ(landings.size(), play.size() + 1);
    struct Case {
        std::size_t prefix;
        Action next;
    };
    std::vector<Case> cases;
    for (std::size_t n = 0; n < play.size(); ++n)
        for (Action next : {play[n], Action{true, false, 30, 40}}) cases.push_back({n, next});
    std::reverse(cases.begin() + long(cases.size() / 2), cases.end());  // back down: shorter prefixes than those parked
    requests.clear();
    for (const Case& c : cases) {
        const std::vector<Action> prefix(play.begin(), play.begin() + long(c.prefix));
        requests.push_back(tryRequest(level, prefix, &landings[c.prefix], c.next));
    }
    answers = pool.processes().map(requests);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::vector<Action> prefix(play.begin(), play.begin() + long(cases[i].prefix));
        const Try replayedTry = tryMove(level, prefix, nullptr, cases[i].next, s.dir / "replays");
        const Try parked = tryAnswer(answers[i]);
        const Outcome &a = parked.outcome, &b = replayedTry.outcome;
        const std::string what = "after " + std::to_string(cases[i].prefix) + " moves, then " + describeMoves({cases[i].next});
        EXPECT_TRUE(a.result == b.result && a.frame == b.frame && a.jumped == b.jumped) << what;
        EXPECT_TRUE(a.at.position.x == b.at.position.x && a.at.position.y == b.at.position.y &&
                    a.at.velocity.x == b.at.velocity.x && a.at.velocity.y == b.at.velocity.y && a.at.groundId == b.at.groundId &&
                    a.at.stars == b.at.stars && a.at.carrots == b.at.carrots)
            << what;
        EXPECT_EQ(parked.starsLeft.size(), replayedTry.starsLeft.size()) << what;
        EXPECT_EQ(parked.monsters.size(), replayedTry.monsters.size()) << what;
    }
    Outcome wrong = landings[2];
    wrong.frame += 1;
    try {
        pool.processes().map({tryRequest(level, {play[0], play[1]}, &wrong, play[2])});
        ADD_FAILURE() << "a try that ended elsewhere went unnoticed";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("did not replay the same way twice: move 2 of 2"), std::string::npos) << e.what();
    }
}

// A copy of a parked process plays on exactly as its parent would; one that
// dies is an error naming the level and the move; and none outlives its worker.
TEST(SolverCheckpoints, GoOnAsTheirParentAndDieWithTheirWorker) {
    Scratch s;
    std::vector<int> parked;
    {
        Workers w(1, s.dir, [](const std::string& r, const fs::path& dir) -> std::string {
            static std::vector<Checkpoint> kept;
            Outcome settled;
            // A folder a request: the last one's processes may still hold theirs while they exit.
            Checkpoint c = Checkpoint::start(open(), dir / ("parked-" + r), settled);
            const Action first{false, false, 0, 20}, second{false, false, 0, 30};
            if (r == "copy") {
                Checkpoint copy = c.fork();
                const Outcome a = copy.perform(0, first), b = c.perform(0, first);
                LevelRun run(open().index(), 'c', dir / "run", kBuildList);
                const Play p = replay(run, {first, second});
                const Outcome a2 = copy.perform(1, second);
                auto same = [](const Outcome& x, const Outcome& y) {
                    return x.result == y.result && x.frame == y.frame && x.at.position.x == y.at.position.x &&
                           x.at.position.y == y.at.position.y && x.at.velocity.x == y.at.velocity.x &&
                           x.at.groundId == y.at.groundId;
                };
                return same(a, b) && same(a, p.outcomes[1]) && same(a2, p.outcomes[2]) ? "same" : "differ";
            }
            if (r == "die") {
                Checkpoint copy = c.fork();
                ::kill(copy.pid(), SIGKILL);
                copy.perform(0, first);
                return "played";
            }
            std::string pids;
            for (int i = 0; i < 3; ++i) kept.push_back(c.fork());
            kept.push_back(std::move(c));
            for (const Checkpoint& k : kept) pids += std::to_string(k.pid()) + " ";
            return pids;
        });
        EXPECT_EQ(w.map({"copy"}), std::vector<std::string>{"same"});
        try {
            w.map({"die"});
            ADD_FAILURE() << "a killed checkpoint went unnoticed";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("level 1 (c)"), std::string::npos) << what;
            EXPECT_NE(what.find("move 1"), std::string::npos) << what;
        }
        std::istringstream pids(w.map({"park"})[0]);
        for (int pid; pids >> pid;) parked.push_back(pid);
    }
    ASSERT_EQ(parked.size(), 4u);
    for (int pid : parked) EXPECT_TRUE(::kill(pid, 0) != 0 && errno == ESRCH) << "checkpoint " << pid << " outlived its worker";
}
