// Scene files that cannot be used: each error names the file, the object and
// the field, at load time. And --validate's walk over all content.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/load_error.h"
#include "engine/scene_loader.h"
#include "engine_world.h"
#include "platform/registry.h"

namespace {

namespace fs = std::filesystem;
using sh::engine::LoadError;
using sh::enginetest::TempDir;
using sh::enginetest::World;

// Loads small scene files written into a temporary content folder and checks either the wiring
// that results or the error that is thrown. This class is the target of the field tests: it offers
// an integer, a vector, references to an object and to a component, a sound, a private value and
// an operation. scene() and withFields() build the JSON, Content supplies the sounds, sprites and
// prefabs it may name, and a World loads it. The later tests run validateContent over the whole
// folder and hold two build list readers to the same results.
class elfields : public sh::Behaviour {
public:
    int count = 0;
    sh::Vec2 dir;
    sh::Object* target = nullptr;
    // Also written as a reference to an object, but it receives that object's body; pointing it at
    // an object without one is a load error.
    sh::Body* targetBody = nullptr;
    sh::SoundClip clip;
    int secret = 0;
    void go() {}
    static void describe(sh::Describe<elfields>& d) {
        // These strings are the keys a scene file uses: "cuont" matches none and is reported as no
        // such field, while "secret" is known but refused as private.
        d.pub("count", &elfields::count)
            .pub("dir", &elfields::dir)
            .pub("target", &elfields::target)
            .pub("targetBody", &elfields::targetBody)
            .pub("clip", &elfields::clip)
            .priv("secret", &elfields::secret)
            .op("go", &elfields::go);
    }
};
// Registers the class under this name during static initialisation, so the loader can find it.
// Nothing here registers "nosuchclass", which makes it the unknown one.
sh::Registered<elfields> registeredFields("elfields");

// Replaces an existing file, which lets the tests below rewrite the same path row after row. The
// unnamed stream closes at the end of its statement, so the text is written out when this returns.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

/// A content folder of its own: one sound, one sprite, two prefabs.
class Content {
public:
    Content() {
        write(dir_.path() / "sounds" / "beep.wav", "RIFF");
        write(dir_.path() / "sprites" / "dot.png", "PNG");
        write(dir_.path() / "prefabs" / "ok.json",
              R"({"objects": [{"id": "inner", "behaviours": [{"class": "elfields", "fields": {"count": 1}}]}]})");
        // This prefab names an unknown class: a scene that uses it must fail to load, and the
        // validation test has to remove it before its first check.
        write(dir_.path() / "prefabs" / "broken.json",
              R"({"objects": [{"id": "inner", "behaviours": [{"class": "nosuchclass"}]}]})");
    }
    const fs::path& dir() const { return dir_.path(); }
    // The tests declare Content before World, so the folder object outlives the runtime that is
    // configured to read from it.
    sh::engine::RuntimeConfig config() const {
        sh::engine::RuntimeConfig c;
        c.contentDir = dir();
        return c;
    }

private:
    TempDir dir_;
};

// A scene file whose objects are `objects` (a JSON list body), beside an object
// "b" with a body and the field class that references may point at.
std::string scene(const std::string& objects) {
    // A comma follows objects directly, so it must hold at least one object; it may hold several,
    // as in the row that adds both "c" and "a". Since "b" is added here, a row that defines "b"
    // itself gets the duplicate id error.
    return R"({"objects": [)" + objects +
           R"(, {"id": "b", "body": {"type": "static"}, "behaviours": [{"class": "elfields"}]}]})";
}
// fields is a complete JSON object with its braces, for example {"count": 1.5}, and ends up on one
// elfields behaviour of object "a".
std::string withFields(const std::string& fields) {
    return scene(R"({"id": "a", "behaviours": [{"class": "elfields", "fields": )" + fields + "}]}");
}

TEST(EngineLoading, AGoodSceneLoads) {
    Content content;
    World w("", content.config());
    const fs::path file = content.dir() / "scene.json";
    // Object "a" is named "alpha": the lookups below go by name, while references inside the file
    // go by id.
    write(file, scene(R"({"id": "a", "name": "alpha", "sprite": {"name": "dot"}, "audio": {"clip": "beep"},
                          "behaviours": [{"class": "elfields", "fields": {
                            "count": 3, "dir": [1, 2], "target": {"ref": "b"}, "targetBody": {"ref": "b"}, "clip": "beep"}}]},
                         {"prefab": "prefabs/ok.json", "id": "p"})"));
    ASSERT_NO_THROW(w.rt().loadSceneFileNow(file));
    auto& f = w.get<elfields>("alpha");
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.target, &w.obj("b"));
    EXPECT_EQ(f.targetBody, w.obj("b").body());
    EXPECT_EQ(f.clip.name, "beep");
    EXPECT_EQ(w.get<elfields>("inner").count, 1);
}

TEST(EngineLoading, AnOuterPrefabWiresItsPartsThroughOverrides) {
    // "assembly" nests "part" and, by an override, points part's holder at its
    // own "other"; a reference is looked up from the innermost prefab outwards,
    // so part's "mine" finds part's own "thing" before the assembly's.
    Content content;
    World w("", content.config());
    // The id "thing" occurs in both prefabs under different names, so the checks at the end can
    // tell which of the two was found.
    write(content.dir() / "prefabs" / "part.json",
          R"({"objects": [{"id": "holder", "name": "holder", "behaviours": [{"class": "elfields"}]},
                          {"id": "mine", "name": "mine", "behaviours": [{"class": "elfields", "fields": {"target": {"ref": "thing"}}}]},
                          {"id": "thing", "name": "partThing"}]})");
    write(content.dir() / "prefabs" / "assembly.json",
          R"({"objects": [{"id": "thing", "name": "assemblyThing"}, {"id": "other", "name": "assemblyOther"},
                          {"prefab": "prefabs/part.json", "id": "part",
                           "override": {"holder": {"behaviours": [{"class": "elfields", "fields": {"target": {"ref": "other"}}}]}}}]})");
    const fs::path file = content.dir() / "scene.json";
    write(file, scene(R"({"prefab": "prefabs/assembly.json", "id": "frame"})"));
    ASSERT_NO_THROW(w.rt().loadSceneFileNow(file));
    // part.json has no "other", so this holds only if the override's reference is looked up beyond
    // the prefab it changes.
    EXPECT_EQ(w.get<elfields>("holder").target, &w.obj("assemblyOther"));
    EXPECT_EQ(w.get<elfields>("mine").target, &w.obj("partThing"));
}

TEST(EngineLoading, ErrorsNameTheFileTheObjectAndTheField) {
    // text is the whole scene file. file is the one the error must blame: scene.json unless a row
    // says otherwise, as when the mistake sits in broken.json.
    struct Row {
        const char* what;
        std::string text;
        std::vector<std::string> says;  // parts the message must hold, beside the file
        const char* file = "scene.json";  // the file named
    };
    const std::vector<Row> rows = {
        {"bad JSON", R"({"objects": [{"id": "a",}]})", {"not valid JSON"}},
        {"no objects list", R"({"things": []})", {"\"objects\""}},
        {"unknown class", scene(R"({"id": "a", "behaviours": [{"class": "nosuchclass"}]})"),
         {"object 'a'", "behaviour 'nosuchclass'", "unknown behaviour class"}},
        {"unknown field", withFields(R"({"cuont": 1})"), {"object 'a'", "field 'cuont'", "no such field"}},
        {"private field", withFields(R"({"secret": 1})"), {"object 'a'", "field 'secret'", "private"}},
        {"text for an int", withFields(R"({"count": "three"})"),
         {"object 'a'", "field 'count'", "expected an integer", "\"three\""}},
        {"fraction for an int", withFields(R"({"count": 1.5})"), {"field 'count'", "expected an integer"}},
        {"short vector", withFields(R"({"dir": [1]})"), {"field 'dir'", "[x, y]"}},
        {"missing reference", withFields(R"({"target": {"ref": "ghost"}})"),
         {"object 'a'", "field 'target'", "no object with id 'ghost'"}},
        {"reference without the component",
         scene(R"({"id": "c"}, {"id": "a", "behaviours": [{"class": "elfields", "fields": {"targetBody": {"ref": "c"}}}]})"),
         {"object 'a'", "field 'targetBody'", "'c' has no body"}},
        {"missing sound in a field", withFields(R"({"clip": "nosuch"})"), {"field 'clip'", "no sound 'nosuch'"}},
        {"unknown component", scene(R"({"id": "a", "rigidbody": {}})"), {"object 'a'", "unknown key 'rigidbody'"}},
        {"unknown key in a component", scene(R"({"id": "a", "body": {"tpye": "dynamic"}})"),
         {"object 'a'", "body", "unknown key 'tpye'"}},
        {"wrong type in a component", scene(R"({"id": "a", "body": {"mass": "heavy"}})"),
         {"object 'a'", "body 'mass'", "wrong type"}},
        {"wrong type of an object key", scene(R"({"id": "a", "layer": "one"})"), {"object 'a'", "'layer'", "wrong type"}},
        {"layer out of range", scene(R"({"id": "a", "layer": 32})"), {"object 'a'", "'layer'", "0 to 31"}},
        {"unknown collider shape", scene(R"({"id": "a", "colliders": [{"shape": "hexagon"}]})"),
         {"object 'a'", "colliders[0] 'shape'", "hexagon"}},
        {"missing sprite", scene(R"({"id": "a", "sprite": {"name": "nosuch"}})"),
         {"object 'a'", "sprite 'name'", "no sprite 'nosuch'"}},
        {"missing image sprite", scene(R"({"id": "a", "rect": {}, "image": {"sprite": "nosuch"}})"),
         {"object 'a'", "image 'sprite'", "no sprite 'nosuch'"}},
        {"missing sound of an audio source", scene(R"({"id": "a", "audio": {"clip": "nosuch"}})"),
         {"object 'a'", "audio 'clip'", "no sound 'nosuch'"}},
        {"missing parent", scene(R"({"id": "a", "parent": "ghost"})"), {"object 'a'", "'parent'", "'ghost'"}},
        {"id used twice", scene(R"({"id": "b"})"), {"object 'b'", "used twice"}},
        {"binding to a missing object",
         scene(R"({"id": "a", "rect": {}, "button": {"onClick": [{"target": "ghost", "class": "elfields", "op": "go"}]}})"),
         {"object 'a'", "button 'onClick'", "'ghost'"}},
        {"binding to a missing operation",
         scene(R"({"id": "a", "rect": {}, "button": {"onClick": [{"target": "b", "class": "elfields", "op": "fly"}]}})"),
         {"object 'a'", "button 'onClick'", "no operation 'fly'"}},
        {"binding to an object without the class",
         scene(R"({"id": "c"}, {"id": "a", "rect": {}, "pointerDown": [{"target": "c", "class": "elfields", "op": "go"}]})"),
         {"object 'a'", "'pointerDown'", "has no elfields"}},
        {"missing animator controller", scene(R"({"id": "a", "animator": "animators/none.json"})"),
         {"object 'a'", "'animator'", "animators/none.json"}},
        {"missing prefab", scene(R"({"prefab": "prefabs/none.json", "id": "p"})"), {"(p)", "prefabs/none.json"}},
        {"missing prefab in a field", withFields(R"({"target": {"prefab": "prefabs/none.json"}})"),
         {"object 'a'", "field 'target'", "prefabs/none.json"}},
        {"error inside a prefab", scene(R"({"prefab": "prefabs/broken.json", "id": "p"})"),
         {"object 'p/inner'", "unknown behaviour class"}, "broken.json"},
        {"override of a missing part", scene(R"({"prefab": "prefabs/ok.json", "id": "p", "override": {"ghost": {}}})"),
         {"override names 'ghost'"}},
    };
    // One world serves all the rows, so each load after the first also runs on a runtime that has
    // just failed one.
    Content content;
    World w("", content.config());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const fs::path file = content.dir() / "scene.json";
        write(file, r.text);
        try {
            w.rt().loadSceneFileNow(file);
            // This does not end the test, so the remaining rows still run.
            ADD_FAILURE() << "loaded without an error";
        } catch (const LoadError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(r.file), std::string::npos) << m;
            EXPECT_NE(e.file().find(r.file), std::string::npos) << e.file();
            for (const auto& part : r.says) EXPECT_NE(m.find(part), std::string::npos) << "no \"" << part << "\" in: " << m;
        }
        EXPECT_TRUE(w.rt().objects().empty());  // nothing half-built is left running
    }
    // The runtime is still good for the next load.
    write(content.dir() / "scene.json", withFields(R"({"count": 2})"));
    ASSERT_NO_THROW(w.rt().loadSceneFileNow(content.dir() / "scene.json"));
    EXPECT_EQ(w.get<elfields>("a").count, 2);
}

TEST(EngineLoading, ValidateWalksTheBuildListPrefabsAndOtherScenes) {
    Content content;
    // Validation covers prefabs that no scene uses, so this one would make the first check fail.
    fs::remove(content.dir() / "prefabs" / "broken.json");
    write(content.dir() / "build.json", R"({"scenes": {"0": "scenes/start.json"}})");
    write(content.dir() / "scenes" / "start.json", withFields(R"({"clip": "beep"})"));
    std::ostringstream out;
    // The folder must pass first; otherwise the failures below could come from something other
    // than the row's change.
    EXPECT_TRUE(sh::engine::validateContent(content.dir(), out)) << out.str();

    struct Row {
        const char* what;
        fs::path file;
        std::string text;
    };
    // Two rows add a file and one overwrites build.json. That one still lists start.json, which
    // exists, so the complaint has to be about the list.
    const Row rows[] = {
        {"a scene off the build list", content.dir() / "scenes" / "extra.json", withFields(R"({"clip": "nosuch"})")},
        {"a prefab no scene uses", content.dir() / "prefabs" / "spare.json",
         R"({"objects": [{"id": "x", "sprite": {"name": "nosuch"}}]})"},
        {"the build list", content.dir() / "build.json", R"({"scenes": {"95": "scenes/start.json"}})"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::ifstream in(r.file);
        // Stays empty when the file does not exist yet, which the end of the loop takes as the
        // sign to remove it again.
        std::stringstream before;
        if (in) before << in.rdbuf();
        in.close();
        write(r.file, r.text);
        std::ostringstream bad;
        EXPECT_FALSE(sh::engine::validateContent(content.dir(), bad));
        EXPECT_NE(bad.str().find(r.file.filename().string()), std::string::npos) << bad.str();
        // Puts the folder back as it was, so the next row's failure is its own: extra.json and
        // spare.json are removed, build.json gets its old text.
        if (before.str().empty()) fs::remove(r.file);
        else write(r.file, before.str());
    }
}

// The build list is read from the bytes a load has already read; a list in
// the usual spelling is read straight from them, any other the long way.
TEST(EngineLoading, TheBuildListReadsAsTheLongWayReadsIt) {
    TempDir dir;
    std::ifstream real(fs::path(SH_CONTENT_DIR) / "build.json", std::ios::binary);
    // No case says whether it should load; the test asks only that both readers agree. The cases
    // run from the real list through odd spellings to broken text, the last one lacking its
    // closing brace.
    const std::string cases[] = {
        std::string(std::istreambuf_iterator<char>(real), {}),
        R"({"scenes": {"0": "a.json", "12": "b.json", "94": ""}, "comment": "x"})",
        R"({"scenes": {}})",
        R"({"scenes": {"05": "a.json", "+6": "b.json"}})",          // indices stoi takes
        R"({"scenes": {"1": "a\u002ejson"}, "comment": ["any", 1]})",  // an escape; another kind of member
        R"({"scenes": {"95": "x.json"}})",
        R"({"scenes": {"1": "x.json", "one": "y.json"}})",
        R"({"scenes": {"1": 5}})",
        R"({"scene": {}})",
        R"({"scenes": {"1": "x.json"})",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        const fs::path file = dir.path() / "build.json";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        // Empty as long as the file reader succeeds; otherwise it holds the message the text
        // reader must repeat.
        std::string longWay;
        std::map<int, std::string> expected;
        try {
            expected = sh::engine::readBuildListFile(file);
        } catch (const LoadError& e) {
            longWay = e.what();
        }
        try {
            EXPECT_EQ(sh::engine::readBuildListText(file, text), expected);
            // Catches the text reader accepting a list that the file reader refused: longWay would
            // hold a message here.
            EXPECT_EQ(longWay, "");
        } catch (const LoadError& e) {
            // The same message passes. If only the text reader throws, longWay is still empty and
            // the comparison fails.
            EXPECT_EQ(e.what(), longWay);
        }
    }
}

}  // namespace
