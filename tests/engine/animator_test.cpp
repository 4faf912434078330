/*
 * Checks the animator's rules with small JSON controllers: how evaluate picks transitions and
 * moves the clip, how parameters and handles behave, and how the quick text reading and the full
 * document reading treat good and bad input. A controller holds the rules and is shared, while an
 * AnimatorImpl holds one object's state, time and parameter values. The expected numbers rest on
 * one order inside evaluate: transitions are tested against the time reached so far, at most one
 * is taken, and only then is the duration added.
 */
#include "engine/animator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/load_error.h"

namespace {

using sh::engine::AnimatorController;
using sh::engine::AnimatorImpl;
using sh::engine::LoadError;
using json = sh::engine::ContentJson;

// Keeps each warning as a string of its own, since the view passed to write need not outlive the
// call. Some tests compare the whole list, so order and count matter as much as the text.
class LinesLog : public sh::Log {
public:
    void write(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// A cut-down rabbit: two any-state triggers, a bool pair and a clip-end return.
const char* const kRabbit = R"({
  "parameters": {
    "idle":   {"type": "bool", "default": true},
    "jump":   {"type": "bool"},
    "attack": {"type": "trigger"},
    "dead":   {"type": "trigger"}
  },
  "clips": {
    "idle":   {"frames": ["idle_0", "idle_1"], "fps": 10, "loop": true},
    "jump":   {"frames": ["jump_0", "jump_1", "jump_2"], "fps": 10},
    "attack": {"frames": ["attack_0", "attack_1"], "fps": 10},
    "dead":   {"frames": ["attack_1", "dead_0"], "fps": 10}
  },
  "states": [
    {"name": "idle", "clip": "idle"},
    {"name": "jump", "clip": "jump"},
    {"name": "attack", "clip": "attack"},
    {"name": "dead", "clip": "dead"}
  ],
  "transitions": [
    {"from": "any", "to": "dead", "when": [{"param": "dead"}]},
    {"from": "any", "to": "attack", "when": [{"param": "attack"}]},
    {"from": "idle", "to": "jump", "when": [{"param": "jump", "is": true}]},
    {"from": "jump", "to": "idle", "when": [{"param": "jump", "is": false}, {"param": "idle", "is": true}]},
    {"from": "attack", "to": "idle", "atEnd": true}
  ]
})";

// Goes through the parsed document and not fromText, which makes it the reference for the quick
// reading. No file is opened; test.json is just a name. Text that is not JSON throws and fails the
// test.
std::shared_ptr<const AnimatorController> controllerFrom(const std::string& text) {
    return AnimatorController::parse(json::parse(text), "test.json");
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the caller opens the path. Reusing a name replaces the earlier file.
std::string writeTemp(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + "animator_" + name + ".json";
    std::ofstream(path) << text;
    return path;
}

// GoogleTest builds a new fixture for each test, so parameter values, waiting triggers and the
// names already warned about do not carry over.
class RabbitAnimator : public ::testing::Test {
protected:
    // Declared before anim because members are built in this order and anim's initializer uses
    // both log and controller.
    LinesLog log;
    std::shared_ptr<const AnimatorController> controller = controllerFrom(kRabbit);
    AnimatorImpl anim{controller, log, "tavsan"};
};

TEST_F(RabbitAnimator, StartsInEntryStateWithDefaults) {
    EXPECT_EQ(anim.state(), "idle");
    EXPECT_EQ(anim.currentSprite(), "idle_0");
    EXPECT_EQ(anim.stateTime(), 0.0f);
    EXPECT_TRUE(anim.getBool("idle"));
    EXPECT_FALSE(anim.getBool("jump"));
    using Values = std::vector<std::pair<std::string, bool>>;
    // The values come in name order, although kRabbit declares idle first.
    EXPECT_EQ(anim.parameterValues(),
              (Values{{"attack", false}, {"dead", false}, {"idle", true}, {"jump", false}}));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RabbitAnimator, BoolsDriveTransitionsOnlyWhenAllConditionsHold) {
    anim.setBool("jump", true);
    // The call that enters a state also adds its duration there: 0.05 s, still inside the 0.1 s
    // that jump_0 lasts.
    anim.evaluate(0.05f);
    EXPECT_EQ(anim.state(), "jump");
    EXPECT_EQ(anim.currentSprite(), "jump_0");

    // jump -> idle needs jump false and idle true.
    anim.setBool("idle", false);
    anim.setBool("jump", false);
    // jump is already false here, so the idle condition alone holds the transition back.
    anim.evaluate(0.05f);
    EXPECT_EQ(anim.state(), "jump");
    anim.setBool("idle", true);
    anim.evaluate(0.05f);
    EXPECT_EQ(anim.state(), "idle");
}

TEST_F(RabbitAnimator, TakesOneTransitionPerEvaluateAndRestartsTheClip) {
    anim.setTrigger("attack");
    // Entering attack spends this 0.1 s inside it, so the next call brings the two-frame clip to
    // 0.2 s, its full length.
    anim.evaluate(0.1f);
    anim.evaluate(0.1f);  // attack clip now at its end
    anim.setBool("jump", true);

    // Two steps are ready, attack to idle and then idle to jump. The call takes the first and
    // leaves the second to the next call, even one with a duration of zero.
    anim.evaluate(0.1f);
    EXPECT_EQ(anim.state(), "idle");  // not on to jump in the same evaluate
    anim.evaluate(0.0f);
    EXPECT_EQ(anim.state(), "jump");
    EXPECT_EQ(anim.stateTime(), 0.0f);
    EXPECT_EQ(anim.currentSprite(), "jump_0");
}

TEST_F(RabbitAnimator, TriggerIsConsumedByTheTransitionThatUsesIt) {
    anim.setTrigger("attack");
    anim.evaluate(0.1f);
    EXPECT_EQ(anim.state(), "attack");
    EXPECT_EQ(anim.parameter("attack"), false);

    // The clip ends within these calls. A trigger left set would start attack again on the third,
    // sixth and ninth of them, and the tenth would still find the rabbit attacking.
    for (int i = 0; i < 10; ++i) anim.evaluate(0.1f);
    EXPECT_EQ(anim.state(), "idle");  // back, and not attacking again
}

TEST_F(RabbitAnimator, TriggerThatNoTransitionTakesStaysSet) {
    anim.setTrigger("attack");
    anim.evaluate(0.1f);
    anim.setTrigger("attack");  // already attacking: any -> attack does not reenter
    // No transition is open in this call: the clip stands at 0.1 s when they are tested, and an
    // any-state transition without reenter skips the state it leads to.
    anim.evaluate(0.1f);
    EXPECT_EQ(anim.state(), "attack");
    EXPECT_EQ(anim.currentSprite(), "attack_1");  // not restarted
    EXPECT_EQ(anim.parameter("attack"), true);

    // The clip reached 0.2 s in the call before, so the atEnd return is open now, while the
    // waiting trigger still cannot restart attack from within.
    anim.evaluate(0.1f);  // clip end -> idle
    EXPECT_EQ(anim.state(), "idle");
    anim.evaluate(0.1f);  // the latched trigger fires now
    EXPECT_EQ(anim.state(), "attack");
    EXPECT_EQ(anim.parameter("attack"), false);
}

TEST_F(RabbitAnimator, AnyStateTransitionsComeFirstInFileOrder) {
    anim.setBool("jump", true);
    anim.setTrigger("attack");
    anim.setTrigger("dead");
    // Three transitions are open: to dead, to attack and from idle to jump. dead wins because
    // kRabbit lists it ahead of attack, so the order of those two lines is part of the rules.
    anim.evaluate(0.1f);
    EXPECT_EQ(anim.state(), "dead");
    EXPECT_EQ(anim.parameter("dead"), false);
    EXPECT_EQ(anim.parameter("attack"), true);  // only the taken transition's triggers go
}

TEST_F(RabbitAnimator, NonLoopingClipEndsAfterItsLastFrame) {
    // Two frames at 10 fps: 0.2 s, reached after twelve 1/60 s frames.
    anim.setTrigger("attack");
    // The twelfth call must still stay in attack: it tests the end at 11/60 s and adds the last
    // 1/60 s afterwards. The thirteenth sees 12/60 s, the full 0.2 s, and leaves.
    for (int frame = 1; frame <= 12; ++frame) {
        anim.evaluate(1.0f / 60);
        ASSERT_EQ(anim.state(), "attack") << "frame " << frame;
    }
    EXPECT_TRUE(anim.clipFinished());
    EXPECT_EQ(anim.currentSprite(), "attack_1");  // holds the last frame
    anim.evaluate(1.0f / 60);
    EXPECT_EQ(anim.state(), "idle");
}

TEST_F(RabbitAnimator, PausedTakesTransitionsButClipStandsStill) {
    anim.setTrigger("attack");
    // The first call takes the trigger although no time passes; the other 99 must leave the clip
    // at 0.
    for (int i = 0; i < 100; ++i) anim.evaluate(0.0f);
    EXPECT_EQ(anim.state(), "attack");
    EXPECT_EQ(anim.stateTime(), 0.0f);
    EXPECT_EQ(anim.currentSprite(), "attack_0");
    anim.evaluate(-0.1f);  // a bad frame duration does not run the clip backwards
    EXPECT_EQ(anim.stateTime(), 0.0f);
}

TEST_F(RabbitAnimator, WrongParameterWarnsOncePerNameAndChangesNothing) {
    anim.setBool("foo", true);
    anim.setBool("foo", false);
    // Reading shares the record of reported names with setting, so foo adds no second line here or
    // in the setTrigger below.
    EXPECT_FALSE(anim.getBool("foo"));
    anim.setTrigger("foo");
    anim.setBool("attack", true);  // a trigger used as a bool
    anim.setTrigger("idle");       // a bool used as a trigger
    anim.setTrigger("idle");
    EXPECT_FALSE(anim.getBool("dead"));

    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "Animator on 'tavsan': no bool parameter 'foo'",
                             "Animator on 'tavsan': no bool parameter 'attack' (it is a trigger)",
                             "Animator on 'tavsan': no trigger parameter 'idle' (it is a bool)",
                             "Animator on 'tavsan': no bool parameter 'dead' (it is a trigger)",
                         }));
    // A refused call leaves the values alone. parameter tells an unknown name, nullopt, from a
    // known one that is false.
    EXPECT_EQ(anim.parameter("attack"), false);
    EXPECT_EQ(anim.parameter("idle"), true);
    EXPECT_EQ(anim.parameter("foo"), std::nullopt);

    // The record of reported names belongs to one animator, so a second one on the same controller
    // and log reports foo again under its own object name.
    AnimatorImpl other(controller, log, "monster");
    other.setBool("foo", true);
    EXPECT_EQ(log.lines.back(), "Animator on 'monster': no bool parameter 'foo'");
}

// Handles looked up once act exactly as the names: the same values, the same
// warnings at the same moments; one from another controller goes by its name.
TEST_F(RabbitAnimator, HandlesActExactlyAsNames) {
    // Here idle is a trigger, while in kRabbit it is a bool, so a foreign handle used with its own
    // controller's type would be refused instead of setting the bool.
    const auto elsewhere = controllerFrom(R"({"parameters": {"idle": {"type": "trigger"}, "a": {"type": "bool"}},
        "clips": {"c": {"frames": ["x"], "fps": 1}}, "states": [{"name": "s", "clip": "c"}]})");
    const AnimatorImpl stranger(elsewhere, log, "stranger");
    LinesLog byNameLog;
    // Has the same object name as anim because the name is part of each warning and the two logs
    // are compared line by line.
    AnimatorImpl byName(controller, byNameLog, "tavsan");
    const struct {
        const char* name;
        bool trigger;
        bool value;
        bool foreign;  // the handle comes from the other controller
    } steps[] = {{"jump", false, true, false}, {"idle", false, false, false}, {"attack", true, true, false},
                 {"foo", false, true, false},  {"foo", false, false, false}, {"attack", false, true, false},
                 {"idle", true, true, false},  {"idle", false, true, true},  {"dead", true, true, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const sh::AnimatorParam handle = step.foreign ? stranger.param(step.name) : anim.param(step.name);
        if (step.trigger) {
            anim.setTrigger(handle);
            byName.setTrigger(step.name);
        } else {
            anim.setBool(handle, step.value);
            byName.setBool(step.name, step.value);
        }
        EXPECT_EQ(anim.parameterValues(), byName.parameterValues());
        EXPECT_EQ(log.lines, byNameLog.lines);
    }
    EXPECT_EQ(log.lines.size(), 3u);  // foo once, attack as a bool, idle as a trigger
    // jump, attack, dead and, through the foreign handle, idle are all true by now, so the first
    // any-state transition decides.
    anim.evaluate(0.1f);
    byName.evaluate(0.1f);
    EXPECT_EQ(anim.state(), "dead");
    EXPECT_EQ(anim.state(), byName.state());
}

TEST_F(RabbitAnimator, FreshCopyStartsOverOnTheSameController) {
    // Moves idle, jump and the state away from their starting values, so that anything carried
    // over into the copy would show.
    anim.setBool("idle", false);
    anim.setBool("jump", true);
    anim.setTrigger("dead");
    anim.evaluate(0.1f);

    auto copy = anim.fresh("tavsan2");
    // Both animators must hold the same controller object, not an equal one.
    EXPECT_EQ(copy->controller(), controller);
    EXPECT_EQ(copy->state(), "idle");
    EXPECT_EQ(copy->parameter("idle"), true);
    EXPECT_EQ(copy->parameter("jump"), false);
    EXPECT_EQ(copy->parameter("dead"), false);
    copy->setBool("nope", true);
    EXPECT_EQ(log.lines.back(), "Animator on 'tavsan2': no bool parameter 'nope'");
}

TEST_F(RabbitAnimator, SpriteNamesListsEveryFrameSpriteOnce) {
    // attack_1 is a frame of both attack and dead, so the nine frames give eight names. Sorting
    // keeps the test independent of the order they come in.
    auto names = controller->spriteNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"attack_0", "attack_1", "dead_0", "idle_0", "idle_1",
                                               "jump_0", "jump_1", "jump_2"}));
}

// One three-frame clip at 10 fps, sampled every 0.05 s.
TEST(AnimatorClip, FramesFollowTimeThenLoopOrHold) {
    // frames holds the expected frame after each of twelve steps: step 5 is at 0.25 s, in frame 2,
    // and step 6 at 0.3 s either wraps to 0 or stays on 2.
    struct Case {
        bool loop;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {true, {0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0}},
        {false, {0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        // A brace list of pairs that each begin with a string becomes an object, so the state
        // needs one more pair of braces to make states an array of one.
        json doc = {{"clips", {{"c", {{"frames", {"f0", "f1", "f2"}}, {"fps", 10}, {"loop", c.loop}}}}},
                    {"states", {{{"name", "s"}, {"clip", "c"}}}}};
        LinesLog log;
        AnimatorImpl anim(AnimatorController::parse(doc, "clip.json"), log, "o");
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            anim.evaluate(0.05f);
            EXPECT_EQ(anim.currentFrame(), c.frames[i]) << "loop " << c.loop << ", step " << i + 1;
            // Three frames at 10 fps end at 0.3 s, which is step 6. For the looping clip this
            // means that one full cycle has passed, and it stays true through the next.
            EXPECT_EQ(anim.clipFinished(), i + 1 >= 6) << "loop " << c.loop << ", step " << i + 1;
        }
        // Time in the state does not wrap with the frames: twelve steps of 0.05 s give 0.6 for
        // both clips.
        EXPECT_NEAR(anim.stateTime(), 0.6f, 1e-5f);
    }
}

TEST(AnimatorClip, FrameBoundariesSurviveFloatRounding) {
    // 0.02f is a little under 1/50 s, so five of them fall just short of 0.1 s.
    const auto controller = controllerFrom(R"({
      "clips": {"c": {"frames": ["f0", "f1"], "fps": 10}},
      "states": [{"name": "s", "clip": "c"}]
    })");
    LinesLog log;
    AnimatorImpl anim(controller, log, "o");
    // Frame 1 starts at 0.1 s and the clip ends at 0.2 s; both must count as reached after five
    // and ten steps even with the sum a hair under.
    for (int i = 0; i < 5; ++i) anim.evaluate(0.02f);
    EXPECT_EQ(anim.currentFrame(), 1);
    for (int i = 0; i < 5; ++i) anim.evaluate(0.02f);
    EXPECT_TRUE(anim.clipFinished());
}

TEST(AnimatorClip, AtEndOnLoopingClipWaitsForOneFullCycle) {
    const auto controller = controllerFrom(R"({
      "parameters": {"bored": {"type": "bool", "default": true}},
      "clips": {"blink": {"frames": ["b0", "b1"], "fps": 10, "loop": true},
                "rest": {"frames": ["r0"], "fps": 1}},
      "states": [{"name": "blink", "clip": "blink"}, {"name": "rest", "clip": "rest"}],
      "transitions": [{"from": "blink", "to": "rest", "atEnd": true,
                       "when": [{"param": "bored", "is": true}]}]
    })");
    LinesLog log;
    AnimatorImpl anim(controller, log, "o");
    anim.evaluate(0.1f);
    anim.evaluate(0.1f);  // checked at 0.1 s, then wraps to frame 0
    EXPECT_EQ(anim.state(), "blink");
    EXPECT_EQ(anim.currentFrame(), 0);
    // Time stands at 0.2 s, one full cycle, though the frame shown is 0 again. The end is judged
    // by the time in the state and not by the frame.
    anim.evaluate(0.0f);
    EXPECT_EQ(anim.state(), "rest");

    // Past the first cycle, the conditions alone decide.
    AnimatorImpl waiting(controller, log, "o2");
    waiting.setBool("bored", false);
    // Seven steps reach 0.7 s, the middle of the fourth cycle (0.6 to 0.8 s), so leaving as soon
    // as bored is true shows that no further cycle end is awaited.
    for (int i = 0; i < 7; ++i) waiting.evaluate(0.1f);
    EXPECT_EQ(waiting.state(), "blink");
    waiting.setBool("bored", true);
    waiting.evaluate(0.0f);
    EXPECT_EQ(waiting.state(), "rest");
}

TEST(AnimatorClip, AnyStateReenterRestartsTheState) {
    const auto controller = controllerFrom(R"({
      "parameters": {"hit": {"type": "trigger"}},
      "clips": {"hurt": {"frames": ["h0", "h1", "h2"], "fps": 10}},
      "states": [{"name": "hurt", "clip": "hurt"}],
      "transitions": [{"from": "any", "to": "hurt", "reenter": true, "when": [{"param": "hit"}]}]
    })");
    LinesLog log;
    AnimatorImpl anim(controller, log, "o");
    anim.evaluate(0.1f);
    anim.evaluate(0.1f);
    ASSERT_EQ(anim.currentFrame(), 2);
    // With reenter the any-state transition may fire inside its own target: the time goes from 0.2
    // s back to 0 and hit is used up.
    anim.setTrigger("hit");
    anim.evaluate(0.0f);
    EXPECT_EQ(anim.currentFrame(), 0);
    EXPECT_EQ(anim.stateTime(), 0.0f);
    EXPECT_EQ(anim.parameter("hit"), false);
}

TEST(AnimatorLoad, ReadsAFile) {
    const std::string path = writeTemp("good", kRabbit);
    const auto controller = AnimatorController::load(path);
    ASSERT_EQ(controller->states().size(), 4u);
    EXPECT_EQ(controller->states()[0].name, "idle");
    EXPECT_EQ(controller->transitions().size(), 5u);
    // Indices follow file order from 0, so attack, third in kRabbit, is 2. any is a word for from
    // and not a state, so it has no index.
    EXPECT_EQ(controller->stateIndex("attack"), 2);
    EXPECT_EQ(controller->stateIndex("any"), std::nullopt);
}

// Puts a bad text through both readings: fromText must answer null, and load must throw a
// LoadError whose message starts with the path and a colon and contains the fragment. Another type
// of exception is not caught here and fails the test. name goes into the temporary file's name and
// into the failure texts.
void expectLoadError(const std::string& name, const std::string& text, const std::string& fragment) {
    // The quick reading a level load tries first takes none of it.
    EXPECT_EQ(AnimatorController::fromText(text), nullptr) << name;
    const std::string path = writeTemp(name, text);
    try {
        AnimatorController::load(path);
        ADD_FAILURE() << name << ": loaded without error";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.file(), path) << name;
        const std::string message = e.what();
        EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << name << ": " << message;
        EXPECT_NE(message.find(fragment), std::string::npos)
            << name << ": expected '" << fragment << "' in: " << message;
    }
}

TEST(AnimatorLoad, BadDocumentsNameThePlace) {
    // A correct document with a parameter of each type and both a named and an any-state source.
    // Each case spoils a copy of it in one spot, so the error has one place to name.
    const json base = json::parse(R"({
      "parameters": {"go": {"type": "bool"}, "hit": {"type": "trigger"}},
      "clips": {"a": {"frames": ["a0"], "fps": 10, "loop": true}},
      "states": [{"name": "one", "clip": "a"}, {"name": "two", "clip": "a"}],
      "transitions": [{"from": "one", "to": "two", "when": [{"param": "go", "is": true}]},
                      {"from": "any", "to": "one", "when": [{"param": "hit"}]}]
    })");
    struct Case {
        const char* name;
        std::function<void(json&)> spoil;
        const char* fragment;
    };
    const Case cases[] = {
        {"root_array", [](json& j) { j = json::array(); }, ": must be an object"},
        {"unknown_top_key", [](json& j) { j["clip"] = 1; }, ": unknown key 'clip'"},
        {"no_clips", [](json& j) { j.erase("clips"); }, ": missing 'clips'"},
        {"clips_array", [](json& j) { j["clips"] = json::array(); }, "clips: must be an object"},
        {"no_states_member", [](json& j) { j.erase("states"); }, ": missing 'states'"},
        {"no_states", [](json& j) { j["states"] = json::array(); }, "states: no states"},
        {"param_no_type", [](json& j) { j["parameters"]["go"].erase("type"); },
         "parameters.go: missing 'type'"},
        {"param_bad_type", [](json& j) { j["parameters"]["go"]["type"] = "int"; },
         "parameters.go.type: must be \"bool\" or \"trigger\""},
        {"bool_default_number", [](json& j) { j["parameters"]["go"]["default"] = 1; },
         "parameters.go.default: must be true or false"},
        {"trigger_default", [](json& j) { j["parameters"]["hit"]["default"] = true; },
         "parameters.hit.default: a trigger has no default"},
        {"empty_frames", [](json& j) { j["clips"]["a"]["frames"] = json::array(); },
         "clips.a.frames: must list at least one frame"},
        {"frame_not_name", [](json& j) { j["clips"]["a"]["frames"] = {"a0", ""}; },
         "clips.a.frames[1]: must be a non-empty string"},
        {"fps_zero", [](json& j) { j["clips"]["a"]["fps"] = 0; }, "clips.a.fps: must be a positive number"},
        {"fps_text", [](json& j) { j["clips"]["a"]["fps"] = "10"; }, "clips.a.fps: must be a positive number"},
        {"no_fps", [](json& j) { j["clips"]["a"].erase("fps"); }, "clips.a: missing 'fps'"},
        {"loop_text", [](json& j) { j["clips"]["a"]["loop"] = "yes"; }, "clips.a.loop: must be true or false"},
        {"misspelt_key", [](json& j) { j["clips"]["a"]["lop"] = true; }, "clips.a: unknown key 'lop'"},
        {"state_no_name", [](json& j) { j["states"][0].erase("name"); }, "states[0]: missing 'name'"},
        {"state_missing_clip", [](json& j) { j["states"][1]["clip"] = "b"; }, "states[1].clip: no clip 'b'"},
        {"state_twice", [](json& j) { j["states"][1]["name"] = "one"; },
         "states[1].name: another state is already named 'one'"},
        {"state_any", [](json& j) { j["states"][0]["name"] = "any"; }, "states[0].name: 'any' is kept"},
        {"from_unknown", [](json& j) { j["transitions"][0]["from"] = "three"; },
         "transitions[0].from: unknown state 'three'"},
        {"to_unknown", [](json& j) { j["transitions"][1]["to"] = "three"; },
         "transitions[1].to: unknown state 'three'"},
        {"to_any", [](json& j) { j["transitions"][0]["to"] = "any"; },
         "transitions[0].to: a transition cannot go to 'any'"},
        {"unknown_param", [](json& j) { j["transitions"][0]["when"][0]["param"] = "jmp"; },
         "transitions[0].when[0]: unknown parameter 'jmp'"},
        {"trigger_with_is", [](json& j) { j["transitions"][1]["when"][0]["is"] = true; },
         "transitions[1].when[0]: trigger 'hit' takes no \"is\""},
        {"bool_without_is", [](json& j) { j["transitions"][0]["when"][0].erase("is"); },
         "transitions[0].when[0]: bool 'go' needs \"is\""},
        {"is_text", [](json& j) { j["transitions"][0]["when"][0]["is"] = "true"; },
         "transitions[0].when[0].is: must be true or false"},
        {"when_object", [](json& j) { j["transitions"][0]["when"] = json::object(); },
         "transitions[0].when: must be an array"},
        {"no_conditions",
         [](json& j) {
             // An empty when is allowed beside a true atEnd, so both have to be ruled out; writing
             // atEnd as false shows that the key's presence is not enough.
             j["transitions"][0]["when"] = json::array();
             j["transitions"][0]["atEnd"] = false;
         },
         "transitions[0]: needs conditions in \"when\" or \"atEnd\": true"},
        {"reenter_not_any", [](json& j) { j["transitions"][0]["reenter"] = true; },
         "transitions[0].reenter: only a transition from 'any' can reenter"},
    };
    for (const Case& c : cases) {
        // spoil edits in place, so each case starts from its own copy and cannot pass its damage
        // on to the next.
        json doc = base;
        c.spoil(doc);
        expectLoadError(c.name, doc.dump(), c.fragment);
    }
}

TEST(AnimatorLoad, BadTextNamesThePlace) {
    // Raw text, because these faults cannot be made by editing a parsed document: one is not JSON
    // at all, and the others repeat a key, which a parsed object holds once. The column counts
    // from 1: the stray comma is the twelfth character of its text.
    const struct {
        const char* name;
        const char* text;
        const char* fragment;
    } cases[] = {
        {"not_json", "{\"clips\": {,}}", ": not valid JSON: parse error at line 1, column 12"},
        {"clip_twice",
         R"({"clips": {"a": {"frames": ["x"], "fps": 1}, "a": {"frames": ["y"], "fps": 1}},
             "states": [{"name": "s", "clip": "a"}]})",
         ": clips: 'a' appears twice"},
        {"key_twice_in_later_element",
         R"({"clips": {"a": {"frames": ["x"], "fps": 1}},
             "parameters": {"p": {"type": "bool"}},
             "states": [{"name": "s", "clip": "a"}, {"name": "t", "clip": "a"}],
             "transitions": [{"from": "s", "to": "t", "when": [{"param": "p", "is": true}]},
                             {"from": "t", "to": "s", "when": [{"param": "p", "is": true, "is": false}]}]})",
         ": transitions[1].when[0]: 'is' appears twice"},
    };
    for (const auto& c : cases) expectLoadError(c.name, c.text, c.fragment);

    // Nothing writes this file. Its message is compared whole, since without a document there is
    // only the path and the reason to give.
    const std::string missing = ::testing::TempDir() + "animator_no_such_file.json";
    try {
        AnimatorController::load(missing);
        ADD_FAILURE() << "loaded a missing file";
    } catch (const LoadError& e) {
        EXPECT_EQ(std::string(e.what()), missing + ": cannot open the file");
    }
}

// What a level load reads first: the controller straight from its text.
TEST(AnimatorQuickRead, GivesWhatTheDocumentGives) {
    std::vector<std::pair<std::string, std::string>> texts = {{"rabbit", kRabbit}};
    // Each file in the animators content folder joins the list, so a controller there that
    // fromText declines fails this test, even if the full reading accepts it.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(SH_CONTENT_DIR) / "animators")) {
        std::ifstream in(e.path(), std::ios::binary);
        texts.emplace_back(e.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // The same rules in other spellings: members in another order, parameters
    // and clips out of name order, fractions and exponents, no spaces.
    texts.emplace_back("respelt", R"({"parameters":{"z":{"default":false,"type":"bool"},"a":{"type":"trigger"}},)"
                                  R"("clips":{"y":{"loop":false,"fps":2.5e1,"frames":["b"]},"x":{"fps":0.125,"frames":["a","a"]}},)"
                                  R"("states":[{"clip":"y","name":"s"},{"clip":"x","name":"t"}],)"
                                  R"("transitions":[{"when":[{"is":true,"param":"z"},{"param":"a"}],"to":"t","from":"s"},)"
                                  R"({"reenter":true,"atEnd":true,"when":[],"to":"s","from":"any"}]})");
    for (const auto& [name, text] : texts) {
        const auto quick = AnimatorController::fromText(text);
        ASSERT_NE(quick, nullptr) << name;
        const auto slow = controllerFrom(text);
        EXPECT_TRUE(quick->sameRules(*slow)) << name;
        // Name lookup and candidates are compared besides the rules. respelt lists its parameters
        // out of name order, so a lookup that counted on sorted names would differ here.
        for (const auto& s : slow->states()) EXPECT_EQ(quick->stateIndex(s.name), slow->stateIndex(s.name)) << name;
        for (const auto& p : slow->parameters())
            EXPECT_EQ(quick->parameterIndex(p.name), slow->parameterIndex(p.name)) << name;
        for (std::size_t s = 0; s < slow->states().size(); ++s)
            EXPECT_EQ(quick->candidates(int(s)), slow->candidates(int(s))) << name;
    }
}

TEST(AnimatorQuickRead, LeavesToTheDocumentWhatItIsNotSureOf) {
    // Each is a good controller that the quick reading hands on: an escape,
    // the parts out of their usual order, a letter beyond ASCII.
    const char* const texts[] = {
        R"({"clips": {"a": {"frames": ["x\u0041"], "fps": 1}}, "states": [{"name": "s", "clip": "a"}]})",
        R"({"states": [{"name": "s", "clip": "a"}], "clips": {"a": {"frames": ["x"], "fps": 1}}})",
        "{\"clips\": {\"a\": {\"frames\": [\"\xC3\xA9\"], \"fps\": 1}}, \"states\": [{\"name\": \"s\", \"clip\": \"a\"}]}",
    };
    for (const char* text : texts) {
        // Null means that the quick reading did not take the text, not that the text is bad; the
        // faulty documents above get the same answer. The full reading decides, and it must accept
        // all three.
        EXPECT_EQ(AnimatorController::fromText(text), nullptr) << text;
        EXPECT_NO_THROW(controllerFrom(text)) << text;
    }
}

}  // namespace
