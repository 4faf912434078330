// The scenario runner's own contract: exit codes and messages, and when queued
// input reaches the frames.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scenario.h"
#include "engine_world.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;
using sh::enginetest::TempDir;

// The cast is unchecked, so the game passed in must really be a sh::engine::Runtime.
int frameOf(sh::Game& g) { return static_cast<sh::engine::Runtime&>(g).frameCount(); }

/// Notes the frame of every pointer event, binding and key it is shown.
class estap : public sh::Behaviour {
public:
    // Running totals over the whole scene. held counts frames rather than presses: a press that
    // lasts four frames adds 4 here and 1 to downs.
    int downs = 0, ups = 0, held = 0, clicks = 0, escapes = 0;
    // -1 means the event has not happened yet; 0 would not do, as a scenario starts at frame 0.
    // Each field keeps the latest frame only, so a second press overwrites the first.
    int downFrame = -1, upFrame = -1, bindDownFrame = -1, clickFrame = -1, escapeFrame = -1;

    // Polls the input once a frame. The frame of a press counts as held and the frame of its
    // release does not, which is why a tap leaves held at 1.
    void update() override {
        auto& in = game().input();
        const int f = frameOf(game());
        if (in.pointerDown()) ++downs, downFrame = f;
        if (in.pointerUp()) ++ups, upFrame = f;
        if (in.pointerHeld()) ++held;
        if (in.keyDown("Escape")) ++escapes, escapeFrame = f;
    }
    // Reached by its operation name from describe(), unlike the polling in update(), so a test can
    // compare when a binding fires with when the raw pointer event is seen.
    void bindDown() { bindDownFrame = frameOf(game()); }
    void click() {
        ++clicks;
        clickFrame = frameOf(game());
    }

    // These strings are the last part of scenario paths such as "probe/estap/downs", so renaming
    // one breaks the expectations below. Fields declared with priv can still be read that way.
    static void describe(sh::Describe<estap>& d) {
        d.priv("downs", &estap::downs)
            .priv("ups", &estap::ups)
            .priv("held", &estap::held)
            .priv("clicks", &estap::clicks)
            .priv("escapes", &estap::escapes)
            .priv("downFrame", &estap::downFrame)
            .priv("upFrame", &estap::upFrame)
            .priv("bindDownFrame", &estap::bindDownFrame)
            .priv("clickFrame", &estap::clickFrame)
            .priv("escapeFrame", &estap::escapeFrame)
            .op("bindDown", &estap::bindDown)
            .op("click", &estap::click);
    }
};
// Registers the class during static initialisation, before any test loads a scene. It exists in
// this process only, so tests that need the probe go through runHere and not runSim.
sh::Registered<estap> registeredTap("estap");

struct Result {
    // The exit status, or 128 plus the signal number when the process was killed.
    int code;
    std::string out, err;
};

// Two levels up from the fixtures directory: /p/tests/fixtures gives /p. A trailing slash in the
// macro would cost one level, since parent_path would then strip only the slash.
const fs::path kRoot = fs::path(SH_TEST_FIXTURES).parent_path().parent_path();

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// text check in the caller.
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Runs build/springhare-sim on a scenario text, from the project's root as ctest does.
Result runSim(const TempDir& dir, const std::string& scenario) {
    // Fixed names, so one TempDir can serve many runs in turn: each run overwrites the scenario
    // and both captures.
    const fs::path file = dir.path() / "scenario.json", out = dir.path() / "out.txt", err = dir.path() / "err.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the simulator reads it.
    std::ofstream(file) << scenario;
    // The cd makes the scenario's relative scene path resolve against the project root. Single
    // quotes keep paths with spaces in one piece.
    const std::string cmd = "cd '" + kRoot.string() + "' && '" + SH_SIM_BINARY + "' '" + file.string() + "' >'" +
                            out.string() + "' 2>'" + err.string() + "'";
    // Blocks until the simulator has ended, so both captures are complete when they are read.
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), slurp(out), slurp(err)};
}

// Takes the steps as comma-separated JSON objects without the enclosing brackets. Steps are
// numbered from 0 in messages.
std::string withSteps(const std::string& steps) {
    return R"({"scene": "tests/fixtures/engine/runner.json", "steps": [)" + steps + "]}";
}

TEST(EngineScenario, AMalformedScenarioExitsTwoNamingTheStep) {
    struct Row {
        const char* what;
        std::string scenario;
        std::vector<std::string> says;
    };
    // Several rows put a valid {"run": 1} first, so that the reported index must be 1 and a runner
    // that always said "step 0" would fail. Rows about top-level keys expect no step number, only
    // the offending key or file.
    const std::vector<Row> rows = {
        {"unknown verb", withSteps(R"({"run": 1}, {"jump": 3})"), {"step 1", "unknown verb 'jump'"}},
        {"a verb's value of the wrong type", withSteps(R"({"run": "ten"})"), {"step 0"}},
        {"a step that is not an object", withSteps(R"({"run": 1}, 5)"), {"step 1"}},
        {"unknown class in a path", withSteps(R"({"expect": {"spawner/nosuch/x": 1}})"),
         {"step 0", "unknown behaviour class 'nosuch'"}},
        {"unknown field in a path", withSteps(R"({"read": ["spawner/demospawner/nosuch"]})"),
         {"step 0", "no field 'nosuch'"}},
        {"unknown path", withSteps(R"({"run": 1}, {"expect": {"crate/colour": 1}})"), {"step 1", "crate/colour"}},
        {"unknown event list", withSteps(R"({"read": ["events/jumps"]})"), {"step 0", "jumps"}},
        {"layers that are not numbers", withSteps(R"({"expect": {"physics/touch/a/b": true}})"),
         {"step 0", "physics/touch/a/b"}},
        {"tap on an object that is no widget", withSteps(R"({"tap": "spawner"})"), {"step 0", "not a widget"}},
        {"tap on nothing", withSteps(R"({"run": 2}, {"tap": "Nothing"})"), {"step 1", "'Nothing'"}},
        {"call of an unknown operation", withSteps(R"({"call": "spawner/demospawner/fly"})"),
         {"step 0", "no operation 'fly'"}},
        {"set without a value", withSteps(R"({"set": "crate/position"})"), {"step 0", "\"value\""}},
        {"set of a missing object", withSteps(R"({"set": "ghost/position", "value": [0, 0]})"), {"step 0", "'ghost'"}},
        {"load of an unknown build index", withSteps(R"({"run": 1}, {"load_scene": -5})"), {"step 1", "-5"}},
        {"unknown top-level key", R"({"scene": "tests/fixtures/engine/runner.json", "stepz": []})", {"'stepz'"}},
        {"no scene", R"({"steps": []})", {"\"scene\""}},
        {"a scene that does not load", R"({"scene": "tests/fixtures/engine/nosuch.json", "steps": []})",
         {"nosuch.json"}},
        {"not JSON", "{\"scene\": ", {"not valid JSON"}},
        {"a clock with a bad fraction", R"({"scene": "tests/fixtures/engine/runner.json", "clock": "2026-01-01 12:00:00.7x"})",
         {"\"clock\"", "12:00:00.7x"}},
        {"a clock that runs on nothing known", R"({"scene": "tests/fixtures/engine/runner.json", "clock_runs": "sun"})",
         {"\"clock_runs\""}},
        {"a physics step of nothing", R"({"scene": "tests/fixtures/engine/runner.json", "physics_step": 0})",
         {"\"physics_step\""}},
        {"a touch in no phase", withSteps(R"({"touch": {"id": 1, "phase": "hovering", "at": [1, 1]}})"), {"step 0", "phase"}},
        {"a touch nowhere", withSteps(R"({"touch": {"id": 1, "phase": "began"}})"), {"step 0", "\"at\""}},
        {"a touch on no widget", withSteps(R"({"touch": [{"id": 1, "phase": "began", "at": "Nothing"}]})"), {"step 0", "'Nothing'"}},
    };
    TempDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Result res = runSim(dir, r.scenario);
        EXPECT_EQ(res.code, 2) << res.out << res.err;
        // Every fragment must appear on stderr; the standard output is not searched.
        for (const auto& part : r.says) EXPECT_NE(res.err.find(part), std::string::npos) << "no \"" << part << "\" in: " << res.err;
    }
}

TEST(EngineScenario, AFailedExpectationExitsOneWithExpectedAndActual) {
    TempDir dir;
    // Five steps give four lines: step 0 reports one of its two paths, step 1 prints its read,
    // steps 2 and 3 fail, and step 4 passes within its tolerance and prints nothing.
    const Result res = runSim(dir, withSteps(R"(
        {"expect": {"CrateCount/text": "Crates: 5", "spawner/demospawner/lifetime": 1.0}},
        {"read": ["CrateCount/text"]},
        {"until": {"spawner/demospawner/dropped": 1}, "max_frames": 5},
        {"expect": {"ghost/position": [0, 0, 0]}},
        {"expect": {"crate/position": [8, 0.5, 0]}, "tolerance": 0.05})"));
    EXPECT_EQ(res.code, 1) << res.err;
    std::vector<nlohmann::json> lines;
    std::istringstream in(res.out);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 4u) << res.out;
    // The failed expectation, and only the path that failed.
    EXPECT_EQ(lines[0]["step"], 0);
    EXPECT_EQ(lines[0]["path"], "CrateCount/text");
    EXPECT_EQ(lines[0]["expected"], "Crates: 5");
    EXPECT_EQ(lines[0]["actual"], "Crates: 0");
    // The run goes on after it.
    EXPECT_EQ(lines[1]["values"]["CrateCount/text"], "Crates: 0");
    EXPECT_EQ(lines[1]["frame"], 0);
    // An until that never held, after its frames.
    EXPECT_EQ(lines[2]["step"], 2);
    EXPECT_EQ(lines[2]["max_frames"], 5);
    EXPECT_EQ(lines[2]["frame"], 5);
    // For an until, actual is an object keyed by path; for a plain expect it is the bare value, as
    // in the first line.
    EXPECT_EQ(lines[2]["actual"]["spawner/demospawner/dropped"], 0);
    // A path to a missing object fails the expectation and says why.
    EXPECT_EQ(lines[3]["step"], 3);
    EXPECT_TRUE(lines[3]["actual"].contains("missing")) << lines[3].dump();
}

// In-process, with a probe that sees the frames' input.
int runHere(const TempDir& dir, const std::string& steps, std::string& out) {
    const fs::path file = dir.path() / "tap.json";
    // The scene path comes from the fixtures macro and not from the project root, since no cd
    // happens here.
    std::ofstream(file) << R"({"scene": ")" << (fs::path(SH_TEST_FIXTURES) / "engine" / "tap.json").string()
                        << R"(", "steps": [)" << steps << "]}";
    std::ostringstream o, e;
    const int code = sh::engine::runScenario(file, o, e);
    // Both streams are joined so that a failing test can print everything the runner said.
    out = o.str() + e.str();
    return code;
}

TEST(EngineScenario, TapIsDownInTheNextFrameAndUpInTheOneAfter) {
    TempDir dir;
    std::string out;
    // The tap is only queued: nothing is seen at frame 0, the press arrives in frame 1, and the
    // release and click arrive together in frame 2. The three further frames prove that nothing
    // repeats.
    EXPECT_EQ(runHere(dir, R"(
        {"tap": "Btn"},
        {"expect": {"time/frame": 0, "probe/estap/downs": 0}},
        {"run": 1},
        {"expect": {"probe/estap/downFrame": 1, "probe/estap/bindDownFrame": 1, "probe/estap/held": 1,
                    "probe/estap/ups": 0, "probe/estap/clicks": 0}},
        {"run": 1},
        {"expect": {"probe/estap/upFrame": 2, "probe/estap/clickFrame": 2, "probe/estap/held": 1}},
        {"run": 3},
        {"expect": {"probe/estap/downs": 1, "probe/estap/ups": 1, "probe/estap/clicks": 1}}
    )", out), 0) << out;
}

TEST(EngineScenario, PressHoldsThePointerDownUntilRelease) {
    TempDir dir;
    std::string out;
    // Frames 1 to 4 hold the button, and the release lands in frame 5. The press at 5, 5 in frame
    // 6 fires no binding, so bindDownFrame stays 1 and the release in frame 7 adds no click.
    // Escape goes down in frame 8 and is not counted again in frame 9; the up and down queued
    // together still count as a new press in frame 10.
    EXPECT_EQ(runHere(dir, R"(
        {"press": "Btn"},
        {"run": 4},
        {"expect": {"probe/estap/downFrame": 1, "probe/estap/held": 4, "probe/estap/ups": 0, "probe/estap/clicks": 0}},
        {"release": "Btn"},
        {"expect": {"probe/estap/ups": 0}},
        {"run": 1},
        {"expect": {"probe/estap/upFrame": 5, "probe/estap/clickFrame": 5, "probe/estap/held": 4}},
        {"pointer_down": [5, 5]},
        {"run": 1},
        {"pointer_move": [960, 540]},
        {"pointer_up": [960, 540]},
        {"run": 1},
        {"expect": {"probe/estap/downFrame": 6, "probe/estap/bindDownFrame": 1, "probe/estap/upFrame": 7,
                    "probe/estap/clicks": 1}},
        {"key_down": "Escape"},
        {"run": 2},
        {"key_up": "Escape"},
        {"key_down": "Escape"},
        {"run": 1},
        {"expect": {"probe/estap/escapes": 2, "probe/estap/escapeFrame": 10}}
    )", out), 0) << out;
}

}  // namespace
