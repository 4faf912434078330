// Desktop input: contacts into pointer ids, control keys and game controller
// buttons into presses of the on-screen controls, and the advert's hold on pointers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

#include "engine/desktop/input_map.h"
#include "engine/desktop/layout.h"
#include "engine/host.h"
#include "platform/registry.h"

namespace d = sh::engine::desktop;
using sh::Vec2;
using sh::engine::PointerEvent;

namespace {

// Counts the control operations the fixture's widgets call, and whether the
// primary pointer went down in the frame of a press (the rabbit charges only then).
class desktopprobe : public sh::Behaviour {
public:
    int pressed = 0, released = 0, turned = 0, attacked = 0, paused = 0, primaryDowns = 0, primaryUps = 0;
    void sicramakontrol1() { ++pressed; }
    void sicrsmskontrol2() { ++released; }
    void yonkontrol() { ++turned; }
    void atakkontrol() { ++attacked; }
    void stopButtonFunction() { ++paused; }
    void update() override {
        primaryDowns += game().input().pointerDown();
        primaryUps += game().input().pointerUp();
    }
    static void describe(sh::Describe<desktopprobe>& dsc) {
        dsc.op("sicramakontrol1", &desktopprobe::sicramakontrol1)
            .op("sicrsmskontrol2", &desktopprobe::sicrsmskontrol2)
            .op("yonkontrol", &desktopprobe::yonkontrol)
            .op("atakkontrol", &desktopprobe::atakkontrol)
            .op("stopButtonFunction", &desktopprobe::stopButtonFunction);
    }
};
sh::Registered<desktopprobe> registeredProbe("desktopprobe");

TEST(DesktopPointers, FirstContactDownIsPrimaryAndIdsAreReused) {
    d::PointerTranslator t;
    using S = d::PointerSource;
    EXPECT_EQ(t.down(S::Mouse, 0, {1, 1})->id, 0);
    EXPECT_FALSE(t.down(S::Mouse, 0, {1, 1}));  // already down
    EXPECT_EQ(t.down(S::Finger, 7, {2, 2})->id, 1);
    EXPECT_EQ(t.down(S::Finger, 9, {3, 3})->id, 2);
    EXPECT_EQ(t.up(S::Finger, 7, {2, 2})->id, 1);
    EXPECT_EQ(t.down(S::Finger, 11, {4, 4})->id, 1);  // the smallest free id
    EXPECT_EQ(t.up(S::Mouse, 0, {5, 5})->id, 0);
    // 0 stays free while others are held: a later contact is not primary.
    EXPECT_EQ(t.down(S::Mouse, 0, {1, 1})->id, 3);
    t.releaseAll();
    EXPECT_EQ(t.down(S::Finger, 12, {1, 1})->id, 0);
}

TEST(DesktopPointers, MovesOnlyForHeldContactsAndReleaseAllCancelsThem) {
    d::PointerTranslator t;
    using S = d::PointerSource;
    EXPECT_FALSE(t.move(S::Mouse, 0, {1, 1}));  // hovering
    EXPECT_FALSE(t.up(S::Mouse, 0, {1, 1}));
    t.down(S::Mouse, 0, {1, 1});
    t.down(S::Finger, 3, {5, 5});
    auto m = t.move(S::Finger, 3, {6, 7});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, PointerEvent::Move);
    auto ups = t.releaseAll();
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_EQ(ups[1].kind, PointerEvent::Up);
    EXPECT_EQ(ups[1].id, 1);
    EXPECT_EQ(ups[1].position, d::kCancelledAt);
    EXPECT_EQ(t.heldCount(), 0);
}

TEST(DesktopPointers, WindowPointsAndFingersBecomeBottomLeftPixels) {
    // A high-DPI window: 640 x 360 points drawn on 1280 x 720 pixels.
    EXPECT_EQ(d::windowToScreen({10, 20}, {640, 360}, {1280, 720}), (Vec2{20, 680}));
    EXPECT_EQ(d::windowToScreen({0, 0}, {1280, 720}, {1280, 720}), (Vec2{0, 720}));
    EXPECT_EQ(d::fingerToScreen(0.25f, 0.25f, {1280, 720}), (Vec2{320, 540}));
}

class DesktopKeys : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("sh-desktop-keys-" + std::to_string(::getpid()));
        sh::engine::HostOptions o;
        o.prefsFile = dir / "preferences.json";
        o.echoLog = false;
        host = std::make_unique<sh::engine::Host>(o);
        rt().loadSceneFileNow(std::filesystem::path(SH_TEST_FIXTURES) / "desktop" / "controls.json");
        rt().frame(1.f / 60);
        probe = static_cast<desktopprobe*>(rt().findObject("probe")->behaviours_.at(0).b.get());
    }
    void TearDown() override {
        host.reset();
        std::filesystem::remove_all(dir);
    }
    sh::engine::Runtime& rt() { return host->runtime(); }
    void key(const char* name, bool down) {
        auto events = down ? keys.press(rt(), pointers, name, screen) : keys.release(pointers, name);
        for (auto& e : events) rt().inputState().queue(e);
        rt().frame(1.f / 60);
    }

    std::filesystem::path dir;
    std::unique_ptr<sh::engine::Host> host;
    desktopprobe* probe = nullptr;
    d::PointerTranslator pointers;
    d::KeyControls keys;
    d::PadControls pads;
    Vec2 screen{1920, 1080};
};

TEST_F(DesktopKeys, SpaceHoldsTheJumpControlAsTheFirstFingerWould) {
    key("Space", true);
    EXPECT_EQ(probe->pressed, 1);
    EXPECT_EQ(probe->primaryDowns, 1);  // the press is the primary pointer's, in the same frame
    EXPECT_EQ(probe->released, 0);
    key("Space", true);  // the key repeats: still one press
    EXPECT_EQ(probe->pressed, 1);
    rt().frame(1.f / 60);
    EXPECT_EQ(probe->released, 0);
    key("Space", false);
    EXPECT_EQ(probe->released, 1);
    EXPECT_EQ(probe->primaryUps, 1);
    EXPECT_EQ(pointers.heldCount(), 0);
}

TEST_F(DesktopKeys, ArrowAndXPressTheirButtonsWhileTheJumpIsHeld) {
    key("Space", true);
    key("Left", true);
    EXPECT_EQ(probe->turned, 0);  // a click happens on release
    key("Left", false);
    EXPECT_EQ(probe->turned, 1);
    key("X", true);
    key("X", false);
    EXPECT_EQ(probe->attacked, 1);
    EXPECT_EQ(probe->released, 0);  // the jump control is still held
    EXPECT_EQ(probe->primaryDowns, 1);
    key("Space", false);
    EXPECT_EQ(probe->released, 1);
}

TEST_F(DesktopKeys, LosingFocusLiftsHeldControlsWithoutAClick) {
    key("Space", true);
    key("X", true);
    auto events = keys.releaseAll(pointers);
    for (auto& e : events) rt().inputState().queue(e);
    rt().frame(1.f / 60);
    EXPECT_EQ(probe->released, 1);  // the jump control's release still runs
    EXPECT_EQ(probe->attacked, 0);  // but the attack button was not clicked
    EXPECT_EQ(pointers.heldCount(), 0);
    EXPECT_TRUE(keys.release(pointers, "X").empty());
}

TEST_F(DesktopKeys, KeysWithoutAnActiveControlAndOtherKeysDoNothing) {
    EXPECT_TRUE(keys.press(rt(), pointers, "P", screen).empty());  // the pause button is hidden
    EXPECT_TRUE(keys.press(rt(), pointers, "Q", screen).empty());
    EXPECT_TRUE(keys.release(pointers, "Space").empty());  // never pressed
    rt().findObject("PauseButton")->setActive(true);
    key("P", true);
    key("P", false);
    EXPECT_EQ(probe->paused, 1);
}

TEST_F(DesktopKeys, AKeyPressWhileTheMouseIsDownIsNotPrimary) {
    pointers.down(d::PointerSource::Mouse, 0, {960, 540});
    auto e = keys.press(rt(), pointers, "Space", screen);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].id, 1);
    EXPECT_EQ(e[0].kind, PointerEvent::Down);
}

// SDL cannot give a real pad here: these drive the translation from pad
// buttons (by position, as the front-end hands them over) to presses of the controls.
TEST_F(DesktopKeys, PadButtonsPressTheControlsTheirKeysPress) {
    using B = d::PadButton;
    auto pad = [&](int id, B b, bool down) {
        auto events = down ? pads.press(rt(), pointers, id, b, screen) : pads.release(pointers, id, b);
        for (auto& e : events) rt().inputState().queue(e);
        rt().frame(1.f / 60);
        return events.size();
    };
    pad(3, B::South, true);
    EXPECT_EQ(probe->pressed, 1);
    EXPECT_EQ(probe->primaryDowns, 1);  // the first contact down: the primary pointer, as a finger's
    EXPECT_EQ(pad(3, B::South, true), 0u);  // already held
    for (B turn : {B::LeftShoulder, B::RightShoulder, B::DpadLeft, B::DpadRight}) {
        pad(3, turn, true);
        pad(3, turn, false);
    }
    EXPECT_EQ(probe->turned, 4);
    pad(3, B::West, true);
    pad(3, B::West, false);
    EXPECT_EQ(probe->attacked, 1);
    for (B none : {B::North, B::East, B::Back, B::Guide, B::DpadUp, B::DpadDown, B::LeftStick, B::RightStick})
        EXPECT_EQ(pad(3, none, true), 0u);
    EXPECT_EQ(pad(3, B::Start, true), 0u);  // the pause button is hidden
    rt().findObject("PauseButton")->setActive(true);
    pad(3, B::Start, true);
    pad(3, B::Start, false);
    EXPECT_EQ(probe->paused, 1);
    EXPECT_EQ(probe->released, 0);
    pad(3, B::South, false);
    EXPECT_EQ(probe->released, 1);
    EXPECT_EQ(probe->primaryUps, 1);
    EXPECT_EQ(pointers.heldCount(), 0);
}

TEST_F(DesktopKeys, PadsAndKeysHoldApartAndAnUnpluggedPadLetsGoWithoutAClick) {
    using B = d::PadButton;
    auto queue = [&](std::vector<PointerEvent> events) {
        for (auto& e : events) rt().inputState().queue(e);
        rt().frame(1.f / 60);
    };
    queue(pads.press(rt(), pointers, 1, B::South, screen));
    queue(keys.press(rt(), pointers, "Space", screen));  // a second contact on the same control
    queue(pads.press(rt(), pointers, 2, B::West, screen));
    EXPECT_EQ(probe->pressed, 2);
    EXPECT_EQ(pointers.heldCount(), 3);
    queue(pads.unplugged(pointers, 2));
    EXPECT_EQ(probe->attacked, 0);  // lifted away from the button: no click
    EXPECT_TRUE(pads.release(pointers, 2, B::West).empty());
    queue(pads.unplugged(pointers, 1));
    EXPECT_EQ(probe->released, 1);  // the jump control lets go of the pad's contact
    queue(keys.release(pointers, "Space"));
    EXPECT_EQ(probe->released, 2);
    EXPECT_EQ(pointers.heldCount(), 0);
}

TEST(DesktopAdvertGate, PointersThatGoDownOnTheAdvertNeverReachTheGame) {
    d::AdvertGate gate;
    const sh::engine::Rect close{100, 100, 20, 20};
    bool hit = false;
    // Pointer 0 was down before the advert came; pointer 1 goes down on it.
    auto out = gate.filter({{PointerEvent::Down, 0, {5, 5}}}, false, close, &hit);
    EXPECT_EQ(out.size(), 1u);
    out = gate.filter({{PointerEvent::Down, 1, {50, 50}}, {PointerEvent::Move, 1, {60, 60}},
                       {PointerEvent::Move, 0, {6, 6}}},
                      true, close, &hit);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, 0);
    EXPECT_FALSE(hit);
    // The advert went; pointer 1's release stays with it, pointer 0's reaches the game.
    out = gate.filter({{PointerEvent::Up, 1, {60, 60}}, {PointerEvent::Up, 0, {6, 6}}}, false, close, &hit);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, 0);
    out = gate.filter({{PointerEvent::Down, 2, {110, 110}}}, true, close, &hit);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(hit);
}

TEST(DesktopAdvertGate, TheCloseControlSitsInsideTheTopRightCorner) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{1680, 720}, Vec2{1024, 768}}) {
        const auto r = d::advertCloseBox(screen);
        EXPECT_GT(r.x, screen.x * 0.75f);
        EXPECT_LE(r.x + r.w, screen.x);
        EXPECT_GT(r.y, screen.y * 0.7f);
        EXPECT_LE(r.y + r.h, screen.y);
        EXPECT_GE(r.w, 48.f);
    }
}

}  // namespace
