// Files that once crashed or hung the loader, the validator or the scenario
// runner, each in its smallest form: every one must give a clean error that
// names the file and the place, in the loader and in --validate alike.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/load_error.h"
#include "engine/scene_loader.h"
#include "engine_world.h"

namespace fs = std::filesystem;
using sh::enginetest::TempDir;

namespace {

// Makes the parent folders first, so a name such as "prefabs/d.json/p.json" also turns d.json into
// a folder, which some cases rely on. The stream is a temporary: it is flushed and closed at the
// end of its statement, before any loader opens the file.
void writeFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// nested(3) gives "[[[]]]". The brackets balance, so depth is the only thing wrong with the value.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Has a child named "direction", so the override case aims at an object that exists and fails on
// its value, -1, not on a missing target.
const std::string kPrefab = R"({"objects": [{"id": "root", "children": [{"id": "direction"}]}]})";

// One broken content tree and the pieces of text its error must hold. The order of the pieces in
// the message is not checked.
struct SceneCase {
    const char* name;
    std::string scene;                          // scenes/s.json; empty: a link to /dev/zero
    std::map<std::string, std::string> extra;  // more files of the tree
    std::vector<std::string> says;             // in the error, after the file's name
};

// Both the loader test and the validator test walk this list, so a case added here is held to the
// same wording in both. The self-parent case must stay first: the command line check takes element
// 0 and expects its message.
std::vector<SceneCase> sceneCases() {
    // Longer than the 255 bytes that common file systems allow for one name, so a lookup can fail
    // with a "name too long" error instead of a plain "not found".
    const std::string longName(300, 'x');
    return {
        {"an object that is its own parent", R"({"objects":[{"id":"a","parent":"a"}]})", {},
         {"object 'a', 'parent'", "comes back"}},
        {"two objects parents of each other", R"({"objects":[{"id":"a","parent":"b","colliders":[{}]},{"id":"b","parent":"a"}]})",
         {}, {"'parent'", "comes back"}},
        {"an id that is a number", R"({"objects":[{"id":5}]})", {}, {"objects[0] 'id'", "wrong type"}},
        {"a name that is a list", R"({"objects":[{"name":["a"]}]})", {}, {"objects[0] 'name'", "wrong type"}},
        {"a number beyond double", R"({"objects":[{"id":"a","position":[1e999,0]}]})", {}, {"not valid JSON", "1e999"}},
        {"a number beyond float", R"({"objects":[{"id":"a","position":[1e39,0],"body":{},"colliders":[{}]}]})", {},
         {"object 'a', 'position'", "too large"}},
        {"a layer beyond int", R"({"objects":[{"id":"a","layer":4294967296}]})", {}, {"object 'a', 'layer'", "too large"}},
        {"an override that is not an object",
         R"({"objects":[{"prefab":"prefabs/p.json","id":"frame","override":{"direction":-1}}]})",
         {{"prefabs/p.json", kPrefab}}, {"objects[0] (frame), override 'direction'", "expected an object"}},
        {"a prefab name longer than the file system allows",
         R"({"objects":[{"prefab":"prefabs/)" + longName + R"(.json","id":"p"}]})", {}, {"objects[0] (p)", "no prefab"}},
        {"a prefab name longer than the file system allows, beside other prefabs",
         R"({"objects":[{"prefab":"prefabs/)" + longName + R"(.json","id":"p"}]})", {{"prefabs/p.json", kPrefab}},
         {"objects[0] (p)", "no prefab"}},
        {"a prefab that is a folder", R"({"objects":[{"prefab":"prefabs/d.json","id":"p"}]})",
         {{"prefabs/d.json/p.json", kPrefab}}, {"objects[0] (p)", "no prefab 'prefabs/d.json'"}},
        {"an animator controller that is a folder", R"({"objects":[{"id":"a","animator":"animators/d.json"}]})",
         {{"animators/d.json/c.json", "{}"}}, {"object 'a', 'animator'", "no animator controller"}},
        {"an animator controller name longer than the file system allows",
         R"({"objects":[{"id":"a","animator":"animators/)" + longName + R"(.json"}]})", {{"animators/c.json", "{}"}},
         {"object 'a', 'animator'", "no animator controller"}},
        {"a sprite name longer than the file system allows",
         R"({"objects":[{"id":"a","sprite":{"name":")" + longName + R"("}}]})", {}, {"object 'a', sprite 'name'", "no sprite"}},
        {"a value nested 100,000 deep", R"({"objects":[{"id":"a","position":)" + nested(100000) + "}]}", {},
         {"not valid JSON", "nested deeper than"}},
        {"a polygon of three equal points",
         R"({"objects":[{"id":"a","body":{},"colliders":[{"shape":"polygon","points":[[1,1],[1,1],[1,1]]}]}]})", {},
         {"object 'a', colliders[0] 'points'", "no polygon"}},
        {"a polygon of three collinear points",
         R"({"objects":[{"id":"a","colliders":[{"shape":"polygon","points":[[0,0],[1,1],[2,2]]}]}]})", {},
         {"colliders[0] 'points'", "no polygon"}},
        {"scale (0, 0) on a dynamic body", R"({"objects":[{"id":"a","scale":[0,0],"body":{},"colliders":[{}]}]})", {},
         {"object 'a', 'scale'"}},
        {"a capsule of size (1, 1e-9)",
         R"({"objects":[{"id":"a","body":{},"colliders":[{"shape":"capsule","size":[1,1e-9]}]}]})", {},
         {"object 'a', colliders[0] 'size'", "too small"}},
        {"a scene file that is /dev/zero", "", {}, {"character device"}},
    };
}

// Lays out a content folder whose build.json lists the one scene, then adds the case's other
// files. Returns the content root, which lies inside dir and goes away with it.
fs::path makeTree(const TempDir& dir, const SceneCase& c) {
    const fs::path root = dir.path() / "content";
    writeFile(root / "build.json", R"({"scenes": {"0": "scenes/s.json"}})");
    if (c.scene.empty()) {
        fs::create_directories(root / "scenes");
        // /dev/zero never reaches an end, so a loader that read it to the end would hang or run
        // out of memory instead of failing.
        fs::create_symlink("/dev/zero", root / "scenes" / "s.json");
    } else {
        writeFile(root / "scenes" / "s.json", c.scene);
    }
    for (const auto& [name, text] : c.extra) writeFile(root / name, text);
    return root;
}

void expectSays(const std::string& message, const fs::path& file, const std::vector<std::string>& says) {
    // rfind with position 0 can match only at the very start, so a result of 0 means the message
    // begins with the file's path.
    EXPECT_EQ(message.rfind(file.string(), 0), 0u) << message;
    for (const auto& s : says) EXPECT_NE(message.find(s), std::string::npos) << "wanted '" << s << "' in: " << message;
}

}  // namespace

// Catches LoadError alone: another exception type fails the test even if its text is right.
TEST(HostileInput, SceneFilesGiveALoadErrorNamingFileAndPlace) {
    for (const auto& c : sceneCases()) {
        SCOPED_TRACE(c.name);
        // Declared before the world, so the content folder outlives the runtime that reads from
        // it.
        TempDir dir;
        const fs::path root = makeTree(dir, c);
        const fs::path scene = root / "scenes" / "s.json";
        sh::engine::RuntimeConfig config;
        config.contentDir = root;
        // Built with no scene name, so that the load happens inside the try below and not in the
        // constructor.
        sh::enginetest::World world("", config);
        try {
            world.rt().loadSceneFileNow(scene);
            // Records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "the scene loaded";
        } catch (const sh::engine::LoadError& e) {
            expectSays(e.what(), scene, c.says);
        }
        // A refused scene must leave nothing half built behind in the runtime.
        EXPECT_TRUE(world.rt().objects().empty());
    }
}

// The validator returns false and writes its findings to a stream where the loader throws. Since
// expectSays wants the path at position 0, nothing may be printed ahead of the first error.
TEST(HostileInput, ValidatorReportsTheSameErrorsForAnyContentFolder) {
    for (const auto& c : sceneCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path root = makeTree(dir, c);
        std::ostringstream out;
        EXPECT_FALSE(sh::engine::validateContent(root, out));
        expectSays(out.str(), root / "scenes" / "s.json", c.says);
    }
    // The command line names the folder the same way.
    TempDir dir;
    const fs::path root = makeTree(dir, sceneCases()[0]);
    const fs::path log = dir.path() / "out.txt";
    // Both output streams go into one file, so the check holds whichever of them the program
    // reports on.
    const std::string cmd = std::string("'") + SH_SIM_BINARY + "' --validate '" + root.string() + "' >'" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code, so it is taken apart first. Validation
    // errors exit with 1, while the scenario errors further down exit with 2.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    expectSays(text, root / "scenes" / "s.json", {"object 'a', 'parent'"});
}

// Box2D asserts on what the loader cannot see: shapes shrunk to nothing by a
// scale set later, bodies sent to infinity. Those get no shape; nothing aborts.
TEST(HostileInput, PhysicsSurvivesDegenerateValuesSetWhilePlaying) {
    TempDir dir;
    writeFile(dir.path() / "s.json", R"({"objects":[
        {"id":"a","body":{},"colliders":[{}, {"shape":"polygon","points":[[0,0],[1,0],[0,1]]}, {"shape":"capsule"}]},
        {"id":"floor","position":[0,-3],"colliders":[{"size":[20,1]}]}]})");
    sh::enginetest::World world;
    auto& rt = world.rt();
    rt.loadSceneFileNow(dir.path() / "s.json");
    auto& a = world.obj("a");
    // Flattens the box, the polygon and the capsule at once, after the loader has already accepted
    // them at full size.
    a.setLocalScale({0, 0, 1});
    // Close to the largest float, about 3.4e38, so a little more movement can carry the position
    // to infinity.
    a.setPosition({3e38f, 3e38f, 0});
    // Multiplied by a gravity of 3.5 or more, this no longer fits a float.
    a.body()->setGravityScale(1e38f);
    for (int i = 0; i < 60; ++i) rt.frame(1.0f / 60);
    // The object goes off for a frame and on again with the bad scale and position still in place,
    // and gets ordinary values only afterwards, so both switches meet the bad ones.
    a.setActive(false);
    rt.frame(1.0f / 60);
    a.setActive(true);
    a.setLocalScale({1, 1, 1});
    a.setPosition({0, 0, 0});
    for (int i = 0; i < 60; ++i) rt.frame(1.0f / 60);
    // Getting here is the result: a failed assertion in Box2D would have aborted the whole test
    // program.
    SUCCEED();
}

namespace {

// One scenario for the command line program, with the exit code and a piece of the output it must
// give.
struct ScenarioCase {
    const char* name;
    std::string text;  // empty: the scenario file is a link to /dev/zero
    int exit;
    std::string says;
};

}  // namespace

// Runs the real program as a child process, so a crash or a hang shows up as a wrong exit code and
// does not take the tests down. Except in the two /dev/zero cases the scene is a real fixture,
// which leaves the scenario's own values as the cause.
TEST(HostileInput, ScenarioFilesGiveAClearErrorNamingTheFile) {
    const std::string scene = std::string(SH_TEST_FIXTURES) + "/player/carrots.json";
    // The first value is the largest signed 64-bit number, which overflows once added to a clock
    // past zero; the second is the largest unsigned one and does not fit a signed number at all.
    // Likewise 3e9 lies above the largest int, 2147483647.
    const std::vector<ScenarioCase> cases = {
        {"clock_advance that overflows",
         R"({"scene":")" + scene + R"(","steps":[{"clock_advance":9223372036854775807}]})", 2, "step 0"},
        {"clock_advance beyond int64", R"({"scene":")" + scene + R"(","steps":[{"clock_advance":18446744073709551615}]})",
         2, "step 0"},
        {"a value nested 100,000 deep", R"({"scene":")" + scene + R"(","steps":)" + nested(100000) + "}", 2,
         "nested deeper than"},
        {"a number beyond double", R"({"scene":")" + scene + R"(","frame":1e999})", 2, "not valid JSON"},
        // Found by fuzzing: a fraction beyond int read as a frame count is undefined behaviour.
        {"a frame count of 1.3e31", R"({"scene":")" + scene + R"(","steps":[{"run":13333333333333333333333333333333}]})", 2,
         "step 0 \"run\": a frame count"},
        {"max_frames of 7.8e129", R"({"scene":")" + scene + R"(","steps":[{"until":{"tavsan/active":false},"max_frames":7.8e129}]})",
         2, "step 0 \"max_frames\""},
        {"a fraction beyond int anywhere", R"({"scene":")" + scene + R"(","steps":[{"set":"tavsan/layer","value":3e9}]})", 2,
         "step 0 \"value\": the number"},
        {"a scenario that is /dev/zero", "", 2, "character device"},
        {"a scene that is /dev/zero", R"({"scene":"/dev/zero"})", 2, "/dev/zero: cannot open the file"},
        // Refused as a number no scenario needs; the physics guards are tested above.
        {"a gravity scale of 1e38 and a carrot thrown after it",
         R"({"scene":")" + scene + R"(","frame":0.02,"steps":[{"run":5},{"set":"tavsan/gravityScale","value":1e38},
            {"run":20},{"key_down":"E"},{"run":1},{"key_up":"E"},{"run":60}]})",
         2, "step 1 \"value\": the number 1e+38 is too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.path() / "s.json";
        if (c.text.empty()) fs::create_symlink("/dev/zero", file);
        else writeFile(file, c.text);
        const fs::path log = dir.path() / "out.txt";
        // A run that hangs is stopped after 60 seconds, and timeout then exits with 124, which
        // fails the comparison with the expected 2.
        const std::string cmd = std::string("timeout 60 '") + SH_SIM_BINARY + "' '" + file.string() + "' >'" + log.string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // WEXITSTATUS has a meaning only after a normal exit, so this check has to come first and
        // end the test.
        ASSERT_TRUE(WIFEXITED(status)) << text;
        EXPECT_EQ(WEXITSTATUS(status), c.exit) << text;
        if (c.exit != 0) {
            // Two cases are excused from naming the scenario file: the linked scenario, and the
            // one whose message names /dev/zero itself. They search for an empty string, which is
            // found at position 0, so the check passes.
            EXPECT_NE(text.find(c.text.empty() || c.says.rfind("/dev", 0) == 0 ? "" : file.string()), std::string::npos) << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
        }
    }
}
