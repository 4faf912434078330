// --validate checks what each behaviour expects of its scene: object names,
// tags, layers, its own components, animator parameters, sounds, set fields and
// the scenes it loads. A small level tree is complete; each row breaks one piece
// and the report must name the scene file, the object, the class and the piece.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene_loader.h"
#include "engine_world.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Keeps a small content tree as a map from relative path to file text, breaks one piece of it in
// memory, writes it to a temporary folder and reads what validateContent reports. This level is
// the main piece: its single "ui" object carries button, text and image, so many references can
// share it. Most breaks are plain text replacements, so the spelling and spacing of these JSON
// strings must match the patterns in the rows below. Each row starts from a fresh complete tree
// and must both fail and mention all its expected phrases.
const char* const kLevel = R"({"objects": [
  {"id": "tavsan", "tag": "Player", "layer": 19, "body": {}, "colliders": [{"shape": "capsule", "size": [1, 2]}],
   "animator": "animators/rabbit.json", "audio": {},
   "behaviours": [{"class": "tavsankontrol", "fields": {
     "arkaplan": {"ref": "back"}, "ziplamayeri": {"ref": "gauge"}, "ziplamamiktari": {"ref": "gauge"},
     "havuc": {"prefab": "prefabs/carrot.json"}, "failed": {"ref": "ui"}, "button": {"ref": "ui"}, "text": {"ref": "ui"}}}]},
  {"id": "back"},
  {"id": "gauge"},
  {"id": "ui", "button": {}, "text": {}, "image": {}},
  {"id": "camera", "name": "Main Camera", "tag": "MainCamera",
   "behaviours": [{"class": "ZemraReklami", "fields": {"reklamuyarisi": {"ref": "ui"}, "reklamuyarisiyeri": {"ref": "ui"}}}]},
  {"id": "ReklamYeri", "behaviours": [{"class": "yodo"}]},
  {"id": "finishplace", "colliders": [{"trigger": true}], "audio": {},
   "behaviours": [{"class": "levelfinishscript", "fields": {
     "yildiz0": {"ref": "ui"}, "yildiz1": {"ref": "ui"}, "yildiz2": {"ref": "ui"}, "yildiz3": {"ref": "ui"}}}]},
  {"id": "menu", "behaviours": [{"class": "uimenu", "fields": {
     "stopButton": {"ref": "ui"}, "stoppedButtons": {"ref": "ui"}, "levelfailed": {"ref": "ui"},
     "levelcompleted0yildiz": {"ref": "ui"}, "levelcompleted1yildiz": {"ref": "ui"},
     "levelcompleted2yildiz": {"ref": "ui"}, "levelcompleted3yildiz": {"ref": "ui"}}}]}
]})";

// Splices params between the braces of "parameters", so it must be a list of JSON members without
// a trailing comma. The one state plays a one-frame clip, whose frame "dot" is the sprite that
// completeTree() adds.
std::string rabbitAnimator(const std::string& params) {
    return R"({"parameters": {)" + params +
           R"(}, "clips": {"still": {"frames": ["dot"], "fps": 1}}, "states": [{"name": "still", "clip": "still"}]})";
}
// Ten bools and four triggers. Two rows edit them by exact text: jump2sol is cut out, attacksol
// becomes a bool.
const char* const kRabbitParams =
    R"("idle": {"type": "bool"}, "jump": {"type": "bool"}, "jump2": {"type": "bool"}, "down": {"type": "bool"},
       "down2": {"type": "bool"}, "idlesol": {"type": "bool"}, "jumpsol": {"type": "bool"}, "jump2sol": {"type": "bool"},
       "downsol": {"type": "bool"}, "down2sol": {"type": "bool"}, "attack": {"type": "trigger"},
       "attacksol": {"type": "trigger"}, "dead": {"type": "trigger"}, "deadsol": {"type": "trigger"})";

/// A level at build index 88, whose next scene is 93, and the level select 94.
/// The carrot prefab alone would miss its rabbit: prefabs are not checked on their own.
Files completeTree() {
    Files f;
    // Each name becomes one entry, such as "sounds/fail.wav"; a row takes a sound away by erasing
    // its key, so that file is not written.
    for (const char* s : {"collect", "throwSound", "jumpSound", "starSound", "fail", "levelComplete"})
        f[std::string("sounds/") + s + ".wav"] = "RIFF";
    f["sprites/dot.png"] = "PNG";
    f["animators/rabbit.json"] = rabbitAnimator(kRabbitParams);
    // The rabbit's "havuc" field points at this template, so an error in it is reported with both
    // the template object and that field.
    f["prefabs/carrot.json"] = R"({"objects": [{"id": "havuc", "tag": "havuc", "layer": 9, "body": {"gravityScale": 0},
        "colliders": [{"shape": "circle", "size": [0.5, 0.5]}], "behaviours": [{"class": "havuckontrolscript"}]}]})";
    f["scenes/level.json"] = kLevel;
    f["scenes/empty.json"] = R"({"objects": []})";
    // Indices 93 and 94 share one empty scene, so the only behaviours reached through the list are
    // the level's own.
    f["build.json"] = R"({"scenes": {"88": "scenes/level.json", "93": "scenes/empty.json", "94": "scenes/empty.json"}})";
    return f;
}

// Changes the first match only. A missing pattern fails the test here, since the row would
// otherwise go on with an unbroken tree; the ASSERT leaves only this helper, not the test that
// called it.
void replace(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << "the tree has no \"" << from << "\"";
    text.replace(at, from.size(), to);
}

/// Writes the tree, validates it and returns the report.
bool validate(const Files& files, std::string& report) {
    sh::enginetest::TempDir dir;
    for (const auto& [name, text] : files) {
        fs::create_directories((dir.path() / name).parent_path());
        // The temporary stream closes at the end of this statement, so each file is complete on
        // disk before validation starts.
        std::ofstream(dir.path() / name) << text;
    }
    std::ostringstream out;
    const bool ok = sh::engine::validateContent(dir.path(), out);
    report = out.str();
    return ok;
}

TEST(EngineExpectations, ACompleteLevelPasses) {
    std::string report;
    EXPECT_TRUE(validate(completeTree(), report)) << report;
}

TEST(EngineExpectations, EachMissingPieceFailsWithItsPlace) {
    // breakIt edits the tree in place; says lists phrases looked up one by one anywhere in the
    // report, so their order does not matter.
    struct Row {
        const char* what;
        std::function<void(Files&)> breakIt;
        std::vector<std::string> says;
    };
    const Row rows[] = {
        {"a level without \"finishplace\"",
         [](Files& f) { replace(f["scenes/level.json"], R"("id": "finishplace")", R"("id": "finish")"); },
         {"level.json", "object 'menu'", "uimenu", "no object named 'finishplace'"}},
        {"a rabbit animator without \"jump2sol\"",
         [](Files& f) {
             // The comma goes with the entry, which keeps the JSON valid: the failure must come
             // from the missing parameter, not from parsing.
             replace(f["animators/rabbit.json"], R"("jump2sol": {"type": "bool"},)", "");
         },
         {"level.json", "object 'tavsan'", "tavsankontrol", "animators/rabbit.json", "bool parameter 'jump2sol'"}},
        {"a trigger written as a bool",
         [](Files& f) {
             // The name stays and only the type changes, so this tests the kind of parameter apart
             // from its presence.
             replace(f["animators/rabbit.json"], R"("attacksol": {"type": "trigger"})", R"("attacksol": {"type": "bool"})");
         },
         {"object 'tavsan'", "tavsankontrol", "'attacksol', but not as a trigger"}},
        {"a missing sound", [](Files& f) { f.erase("sounds/levelComplete.wav"); },
         {"level.json", "object 'finishplace'", "levelfinishscript", "no sound 'levelComplete'"}},
        {"a rabbit without an audio source",
         [](Files& f) { replace(f["scenes/level.json"], R"("animator": "animators/rabbit.json", "audio": {},)",
                                R"("animator": "animators/rabbit.json",)"); },
         {"level.json", "object 'tavsan'", "tavsankontrol", "its object has no audio source"}},
        {"a rabbit off its layer", [](Files& f) { replace(f["scenes/level.json"], R"("layer": 19)", R"("layer": 0)"); },
         {"object 'tavsan'", "tavsankontrol", "on layer 19, not 0"}},
        {"an unset reference",
         [](Files& f) { replace(f["scenes/level.json"], R"("failed": {"ref": "ui"}, )", ""); },
         {"object 'tavsan'", "tavsankontrol", "field 'failed' is not set"}},
        {"a next scene off the build list",
         [](Files& f) { replace(f["build.json"], R"("93": "scenes/empty.json", )", ""); },
         {"level.json", "object 'menu'", "uimenu", "scene 93 after scene 88", "build.json"}},
        {"a carrot template without a body",
         [](Files& f) { replace(f["prefabs/carrot.json"], R"("body": {"gravityScale": 0},)", ""); },
         {"level.json", "template object 'havuc'", "field 'havuc' of object 'tavsan'", "havuckontrolscript", "its object has no body"}},
        {"a finish place in a story scene",
         [](Files& f) {
             // The level moves from index 88 to 91 and 88 gets the empty scene, so the level file
             // is unchanged and only its index is wrong.
             replace(f["build.json"], R"("88": "scenes/level.json")", R"("88": "scenes/empty.json", "91": "scenes/level.json")");
         },
         {"level.json", "object 'finishplace'", "levelfinishscript", "build index 1 to 90, not 91"}},
        {"a scene off the build list",
         [](Files& f) {
             // Only the copy is broken, and build.json does not list it, so the report can name
             // spare.json only if unlisted scenes are checked too.
             f["scenes/spare.json"] = f["scenes/level.json"];
             replace(f["scenes/spare.json"], R"("id": "ReklamYeri")", R"("id": "adverts")");
         },
         {"spare.json", "object 'tavsan'", "tavsankontrol", "no object named 'ReklamYeri'"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Files files = completeTree();
        r.breakIt(files);
        std::string report;
        EXPECT_FALSE(validate(files, report));
        for (const auto& part : r.says)
            EXPECT_NE(report.find(part), std::string::npos) << "no \"" << part << "\" in: " << report;
    }
}

}  // namespace
