// Desktop drawing maths: the camera's view, sprite quads and their order,
// smoothing between physics steps, and the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/desktop/app.h"
#include "engine/desktop/layout.h"
#include "engine/host.h"

namespace d = sh::engine::desktop;
using sh::Vec2;
using sh::Vec3;

namespace {

// Checks the desktop front-end's drawing and start-up helpers against numbers worked out by hand.
// The view and option tests call free functions directly, while the scene tests use a fixture that
// builds a real Host, loads a JSON scene from this folder and runs frames with fixed time steps.
// In the smoothing tests a frame runs first, the poses are captured after it, and the drawn pose
// is then asked for with the runtime's step fraction.
const std::filesystem::path kFixtures = std::filesystem::path(SH_TEST_FIXTURES) / "desktop";

class DesktopScene : public ::testing::Test {
protected:
    // Has to come first in a test, since rt() dereferences a host that does not exist before this.
    // The process id in the folder name keeps test processes running side by side from sharing a
    // preferences file.
    void load(const char* file) {
        dir = std::filesystem::temp_directory_path() / ("sh-desktop-layout-" + std::to_string(::getpid()));
        sh::engine::HostOptions o;
        o.prefsFile = dir / "preferences.json";
        o.echoLog = false;
        host = std::make_unique<sh::engine::Host>(o);
        rt().loadSceneFileNow(kFixtures / file);
    }
    void TearDown() override {
        // The host goes before its folder, so whatever its destruction still does with the
        // preferences file happens while the folder's removal is yet to come.
        host.reset();
        std::filesystem::remove_all(dir);
    }
    sh::engine::Runtime& rt() { return host->runtime(); }
    std::filesystem::path dir;
    std::unique_ptr<sh::engine::Host> host;
};

TEST(DesktopView, CameraPlacesWorldPointsAndSpritesOnTheScreen) {
    const d::View v{{2, 1}, 5, {1280, 720}};
    // The 5 is half the view's height in world units: 720 pixels over 10 units gives 72.
    EXPECT_FLOAT_EQ(v.pixelsPerUnit(), 72);
    EXPECT_EQ(v.toScreen({2, 1}), (Vec2{640, 360}));
    // Two units right of the camera is 640 + 2 * 72 = 784; one unit up is 360 - 72 = 288.
    EXPECT_EQ(v.toScreen({4, 2}), (Vec2{784, 288}));  // right and up: further right, higher
    sh::engine::Placement p;
    p.position = {4, 2, 0};
    p.rotation = 30;
    p.scale = {-1, 0.5f, 1};
    const d::Quad q = d::spriteQuad(v, p, {2, 2});
    EXPECT_EQ(q.centre, (Vec2{784, 288}));
    // 2 units * 72 * 1 = 144 wide and 2 * 72 * 0.5 = 72 high. The minus sign of the x scale goes
    // into flipX, so the size stays positive.
    EXPECT_FLOAT_EQ(q.size.x, 144);
    EXPECT_FLOAT_EQ(q.size.y, 72);
    EXPECT_FLOAT_EQ(q.angle, -30);  // anticlockwise in the world is clockwise on a y-down screen
    EXPECT_TRUE(q.flipX);
    EXPECT_FALSE(q.flipY);
}

TEST_F(DesktopScene, SpritesDrawByOrderThenFarthestFirst) {
    load("sprite.json");
    std::vector<std::string> names;
    for (auto* o : d::spritesInDrawOrder(rt())) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"behind", "red", "bar", "blue"}));
    // An inactive object drops out of the list, which leaves three of the four.
    rt().findObject("red")->setActive(false);
    EXPECT_EQ(d::spritesInDrawOrder(rt()).size(), 3u);
    EXPECT_EQ(d::sceneCamera(rt())->name(), "Main Camera");
}

TEST_F(DesktopScene, FallingBodyMovesEveryFrameAt144HzBetweenSteps) {
    load("falling.json");
    d::PoseHistory poses;
    poses.capture(rt());
    auto* crate = rt().findObject("crate");
    std::vector<float> drawn;
    int framesWithoutStep = 0;
    for (int i = 0; i < 60; ++i) {
        const long long before = rt().stepCount();
        rt().frame(1.f / 144);
        // Adds 1 for a frame in which the step count did not change.
        framesWithoutStep += rt().stepCount() == before;
        poses.capture(rt());
        drawn.push_back(poses.pose(*crate, rt().stepFraction()).position.y);
    }
    // The 60 frames cover about 0.42 s. Without enough step-free frames among them the loop below
    // would prove nothing about smoothing, so the test stops here.
    ASSERT_GT(framesWithoutStep, 20);  // the physics moved it in only some of the frames
    // Strictly less, so even a frame without a physics step must draw the crate lower than the
    // frame before. The first pair compared is frames 9 and 10.
    for (std::size_t i = 10; i < drawn.size(); ++i) EXPECT_LT(drawn[i], drawn[i - 1]) << "frame " << i;
    // Never ahead of the physics.
    EXPECT_GE(drawn.back(), crate->position().y);
}

TEST_F(DesktopScene, TeleportsAndAStandingGameDrawTheTruePlace) {
    load("falling.json");
    d::PoseHistory poses;
    auto* crate = rt().findObject("crate");
    for (int i = 0; i < 10; ++i) {
        rt().frame(1.f / 60);
        poses.capture(rt());
    }
    EXPECT_TRUE(poses.interpolating());
    crate->setPosition({30, 4, 0});
    for (int i = 0; i < 3; ++i) {  // until a step has seen it
        rt().frame(1.f / 60);
        poses.capture(rt());
    }
    // A pose still blended with the place before the jump would miss 30 by more than this
    // tolerance.
    EXPECT_NEAR(poses.pose(*crate, rt().stepFraction()).position.x, 30, 1e-4);
    rt().setTimeScale(0);
    rt().frame(1.f / 60);
    poses.capture(rt());
    EXPECT_FALSE(poses.interpolating());
    crate->setPosition({1, 1, 0});  // moved while the game stands still
    // No capture follows the move, and the fraction of 0.5 must have no effect: with interpolation
    // off the pose is the object's current position exactly.
    EXPECT_EQ(poses.pose(*crate, 0.5f).position, (Vec3{1, 1, 0}));
}

TEST(DesktopOptions, ParsesEveryOption) {
    std::string err;
    auto o = d::parseOptions({"--language", "Turkish", "--offline", "--scene", "3", "--window", "1680x720",
                              "--fullscreen", "--screenshot", "5", "out.png", "--stats"},
                             err);
    ASSERT_TRUE(o) << err;
    EXPECT_EQ(o->language, "Turkish");
    EXPECT_TRUE(o->offline);
    // Kept as text, because a start scene can be given as an index or as a file path.
    EXPECT_EQ(o->scene, "3");
    EXPECT_EQ(o->width, 1680);
    EXPECT_EQ(o->height, 720);
    EXPECT_TRUE(o->fullscreen);
    EXPECT_EQ(o->screenshotFrame, 5);
    EXPECT_EQ(o->screenshotFile, "out.png");
    EXPECT_TRUE(o->stats);
    o = d::parseOptions({}, err);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->width, 1280);
    EXPECT_EQ(o->height, 720);
    // -1 stands for no screenshot; frame 0 is refused, as the next test shows.
    EXPECT_EQ(o->screenshotFrame, -1);
}

TEST(DesktopOptions, RejectsWhatMakesNoSense) {
    for (auto args : std::vector<std::vector<std::string>>{{"--window", "1280"},
                                                           {"--window", "0x720"},
                                                           {"--window", "axb"},
                                                           {"--screenshot", "0", "a.png"},
                                                           {"--screenshot", "5"},
                                                           {"--language"},
                                                           {"--bogus"}}) {
        // A fresh string for each case, so a message left by an earlier one cannot pass for this
        // refusal's explanation.
        std::string err;
        EXPECT_FALSE(d::parseOptions(args, err)) << args[0];
        EXPECT_FALSE(err.empty());
    }
}

TEST(DesktopOptions, StartSceneIsZeroThenTheFirstThenTheDemo) {
    const std::filesystem::path content = SH_CONTENT_DIR;
    std::string err;
    auto s = d::chooseStartScene("", {}, content, err);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->file, content / "scenes" / "demo.json");
    // With no scene 0 the choice is 3, although 94 is written first. A scene from the list comes
    // back as its index, with the file left empty.
    s = d::chooseStartScene("", {{94, "a.json"}, {3, "b.json"}}, content, err);
    EXPECT_EQ(s->index, 3);
    EXPECT_TRUE(s->file.empty());
    s = d::chooseStartScene("", {{0, "m.json"}, {3, "b.json"}}, content, err);
    EXPECT_EQ(s->index, 0);
    s = d::chooseStartScene("3", {{0, "m.json"}, {3, "b.json"}}, content, err);
    EXPECT_EQ(s->index, 3);
    // An index that is not in the list is an error; it does not fall back to scene 0.
    EXPECT_FALSE(d::chooseStartScene("7", {{0, "m.json"}}, content, err));
    // A file, as given or from the project's root.
    s = d::chooseStartScene("tests/fixtures/desktop/sprite.json", {}, content, err);
    ASSERT_TRUE(s) << err;
    EXPECT_TRUE(std::filesystem::is_regular_file(s->file));
    EXPECT_FALSE(d::chooseStartScene("no/such/scene.json", {}, content, err));
}

}  // namespace
