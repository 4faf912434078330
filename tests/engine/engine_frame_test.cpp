// The frame loop: the order of its stages, time scale 0, copies and their
// starts, destruction after a delay.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "engine_world.h"
#include "platform/registry.h"

namespace {

using sh::engine::ObjectImpl;
using sh::engine::PointerEvent;
using sh::enginetest::World;

// Every hook of every probe, in the order the engine called them.
struct Entry {
    int frame;
    const sh::Object* who;
    std::string what;
    float y;  // the object's height when it happened
};
std::vector<Entry>& trace() {
    static std::vector<Entry> t;
    return t;
}

int frameOf(sh::Game& g) { return static_cast<sh::engine::Runtime&>(g).frameCount(); }

class efprobe : public sh::Behaviour {
public:
    std::string note = "default";
    sh::Object* buddy = nullptr;
    sh::Object* outside = nullptr;
    sh::Body* buddyBody = nullptr;
    float delay = 0.1f;
    sh::Vec2 push;  // set as the body's velocity every physics step
    int hits = 0;
    int routineSteps = 0;

    void onStart() override { log("start"); }
    void fixedUpdate() override {
        log("fixed");
        if ((push.x != 0 || push.y != 0) && object().body()) object().body()->setVelocity(push);
    }
    void update() override {
        log("update");
        if (game().input().pointerDown()) log("pointerDown");
        if (game().input().pointerUp()) log("pointerUp");
    }
    void lateUpdate() override { log("late"); }
    void onContactBegin(const sh::Contact& c) override { log("begin " + c.other.name()); }
    void onContactEnd(const sh::Contact& c) override { log("end " + c.other.name()); }
    void onTriggerEnter(const sh::Contact& c) override { log("enter " + c.other.name()); }

    void pressed() { log("pressed"); }
    void released() { log("released"); }
    void clicked() { log("clicked"); }
    void tick() { start(ticking()); }

    static void describe(sh::Describe<efprobe>& d) {
        d.pub("note", &efprobe::note)
            .pub("buddy", &efprobe::buddy)
            .pub("outside", &efprobe::outside)
            .pub("buddyBody", &efprobe::buddyBody)
            .pub("delay", &efprobe::delay)
            .pub("push", &efprobe::push)
            .priv("hits", &efprobe::hits)
            .priv("routineSteps", &efprobe::routineSteps)
            .op("pressed", &efprobe::pressed)
            .op("released", &efprobe::released)
            .op("clicked", &efprobe::clicked)
            .op("tick", &efprobe::tick);
    }

private:
    void log(std::string what) {
        trace().push_back({frameOf(game()), &object(), std::move(what), object().position().y});
    }
    sh::Routine ticking() {
        for (;;) {
            co_await sh::seconds(delay);
            ++routineSteps;
            log("routine");
        }
    }
};

/// Copies `templ` once, in the stage named by `stage` of frame `atFrame`, or when clicked.
class efspawner : public sh::Behaviour {
public:
    sh::Object* templ = nullptr;
    std::string stage = "update";
    int atFrame = 3;
    sh::Object* made = nullptr;

    void fixedUpdate() override { maybe("fixed"); }
    void update() override { maybe("update"); }
    void lateUpdate() override { maybe("late"); }
    void spawn() { made = &game().instantiate(*templ, {5, 5, 0}, 30); }

    static void describe(sh::Describe<efspawner>& d) {
        d.pub("templ", &efspawner::templ)
            .pub("stage", &efspawner::stage)
            .pub("atFrame", &efspawner::atFrame)
            .priv("made", &efspawner::made)
            .op("spawn", &efspawner::spawn);
    }

private:
    void maybe(const char* s) {
        if (!made && stage == s && frameOf(game()) == atFrame) spawn();
    }
};

/// Overrides only its start and its after-update hook.
class efsparse : public sh::Behaviour {
public:
    void onStart() override { trace().push_back({frameOf(game()), &object(), "start", 0}); }
    void lateUpdate() override { trace().push_back({frameOf(game()), &object(), "late", 0}); }
    static void describe(sh::Describe<efsparse>&) {}
};

/// Turns on the behaviours of `wake` in the physics step of frame `atFrame`.
class efwaker : public sh::Behaviour {
public:
    sh::Object* wake = nullptr;
    int atFrame = 3;
    void fixedUpdate() override {
        if (wake && frameOf(game()) == atFrame)
            for (int i = 0; i < wake->behaviourCount(); ++i) wake->behaviour(i).setEnabled(true);
    }
    static void describe(sh::Describe<efwaker>& d) { d.pub("wake", &efwaker::wake).pub("atFrame", &efwaker::atFrame); }
};

sh::Registered<efsparse> registeredSparse("efsparse");
sh::Registered<efwaker> registeredWaker("efwaker");
sh::Registered<efprobe> registeredProbe("efprobe");
sh::Registered<efspawner> registeredSpawner("efspawner");

/// "what" of one object's entries, or "name what" of everyone's, in one frame.
std::vector<std::string> inFrame(int frame, const sh::Object* who = nullptr) {
    std::vector<std::string> out;
    for (const auto& e : trace())
        if (e.frame == frame && (!who || e.who == who)) out.push_back(who ? e.what : e.who->name() + " " + e.what);
    return out;
}
std::vector<const Entry*> entriesOf(const sh::Object* who) {
    std::vector<const Entry*> out;
    for (const auto& e : trace())
        if (e.who == who) out.push_back(&e);
    return out;
}
int count(const sh::Object* who, const std::string& what) {
    int n = 0;
    for (const auto& e : trace()) n += e.who == who && e.what == what;
    return n;
}

void pointer(World& w, const std::string& widget, PointerEvent::Kind kind) {
    const auto at = sh::engine::widgetRect(w.obj(widget), w.rt().config().screen).centre();
    w.rt().inputState().queue({kind, 0, at});
}

class EngineFrame : public ::testing::Test {
protected:
    void SetUp() override { trace().clear(); }
};

TEST_F(EngineFrame, PressAndReleaseReachBehavioursBeforeTheFrameSteps) {
    World w("frame.json");
    ObjectImpl& probe = w.obj("probe");
    pointer(w, "PressButton", PointerEvent::Down);
    w.run(1);  // 1/60 s: no physics step yet
    EXPECT_EQ(inFrame(1, &probe), (std::vector<std::string>{"start", "pressed", "update", "pointerDown", "late"}));
    pointer(w, "PressButton", PointerEvent::Up);
    w.run(1);  // this frame completes a physics step
    EXPECT_EQ(inFrame(2, &probe),
              (std::vector<std::string>{"released", "clicked", "fixed", "update", "pointerUp", "late"}));
    w.run(1);
    EXPECT_EQ(count(&probe, "pressed") + count(&probe, "released") + count(&probe, "clicked"), 3);
}

TEST_F(EngineFrame, PhysicsStepHooksThenSimulationThenHandlersThenFrameHooks) {
    World w("frame.json");
    ObjectImpl& ball = w.obj("ball");
    // One whole fixed step per frame, so each frame holds exactly one step.
    int frame = 0;
    for (int i = 1; i <= 40 && !frame; ++i) {
        w.run(1, 0.02f);
        if (count(&ball, "enter zone")) frame = i;
    }
    ASSERT_GT(frame, 1) << "the ball never entered the zone";
    EXPECT_EQ(inFrame(frame), (std::vector<std::string>{"probe fixed", "ball fixed", "zone fixed", "ball enter zone",
                                                        "zone enter ball", "probe update", "ball update",
                                                        "zone update", "probe late", "ball late", "zone late"}));
    // The ball's physics-step hook set its velocity before the simulation moved it;
    // the handler saw the moved ball.
    auto e = entriesOf(&ball);
    for (std::size_t i = 1; i < e.size(); ++i)
        if (e[i]->what == "enter zone") {
            ASSERT_EQ(e[i - 1]->what, "fixed");
            EXPECT_NEAR(e[i]->y, e[i - 1]->y - 3 * 0.02f, 1e-5);
        }
}

TEST_F(EngineFrame, SeveralStepsInALongFrameAndTheCapOnScaledTime) {
    World w("frame.json");
    ObjectImpl& probe = w.obj("probe");
    w.run(1, 0.05f);  // 2.5 steps: two now, the half carried over
    EXPECT_EQ(count(&probe, "fixed"), 2);
    w.run(1, 0.05f);
    EXPECT_EQ(count(&probe, "fixed"), 5);
    w.run(1, 2.0f);  // a stall takes at most a third of a second
    EXPECT_EQ(count(&probe, "fixed"), 5 + 16);
    EXPECT_NEAR(w.rt().deltaTime(), 0.3333333f, 1e-6);
}

TEST_F(EngineFrame, TimeScaleZeroStopsStepsAndRoutinesButNotFrameHooks) {
    World w("frame.json");
    ObjectImpl& probe = w.obj("probe");
    ObjectImpl& ball = w.obj("ball");
    auto& p = w.get<efprobe>("probe");
    p.delay = 0.05f;
    w.run(1);
    p.tick();
    w.run(12);  // 0.2 s
    ASSERT_GE(p.routineSteps, 3);

    const int fixed = count(&probe, "fixed"), updates = count(&probe, "update"), lates = count(&probe, "late");
    const int steps = p.routineSteps;
    const float gameTime = w.rt().gameTime(), unscaled = w.rt().unscaledTime(), y = ball.position().y;
    w.rt().setTimeScale(0);
    w.run(30);
    EXPECT_EQ(count(&probe, "fixed"), fixed);
    EXPECT_EQ(p.routineSteps, steps);
    EXPECT_EQ(count(&probe, "update"), updates + 30);
    EXPECT_EQ(count(&probe, "late"), lates + 30);
    EXPECT_EQ(ball.position().y, y);
    EXPECT_EQ(w.rt().gameTime(), gameTime);
    EXPECT_EQ(w.rt().deltaTime(), 0.f);
    EXPECT_NEAR(w.rt().unscaledTime(), unscaled + 0.5f, 1e-4);

    w.rt().setTimeScale(1);
    w.run(12);
    EXPECT_GE(p.routineSteps, steps + 3);
    EXPECT_GT(count(&probe, "fixed"), fixed);
    EXPECT_LT(ball.position().y, y);
}

TEST_F(EngineFrame, InactiveObjectsAndDisabledBehavioursGetNoHooksUntilTurnedOn) {
    World w("frame.json");
    ObjectImpl& sleeper = w.obj("sleeper");
    ObjectImpl& idle = w.obj("idle");
    w.run(10);
    EXPECT_TRUE(entriesOf(&sleeper).empty());
    EXPECT_TRUE(entriesOf(&idle).empty());
    EXPECT_EQ(w.rt().find("sleeper"), nullptr);

    sleeper.setActive(true);
    idle.behaviour(0).setEnabled(true);
    w.run(1);
    for (auto* o : {&sleeper, &idle}) {
        SCOPED_TRACE(o->name());
        EXPECT_EQ(inFrame(11, o), (std::vector<std::string>{"start", "fixed", "update", "late"}));
    }
    sleeper.setActive(false);
    w.run(3);
    EXPECT_EQ(count(&sleeper, "update"), 1);
    sleeper.setActive(true);
    w.run(1);
    EXPECT_EQ(count(&sleeper, "start"), 1);  // once, however often it comes back
    EXPECT_EQ(count(&sleeper, "update"), 2);
}

TEST_F(EngineFrame, ABehaviourTurnedOnStartsInThatStageEvenWithoutItsHook) {
    World w("hooks.json");
    w.run(2, 0.02f);
    EXPECT_TRUE(entriesOf(&w.obj("lazy")).empty());
    w.run(1, 0.02f);  // turned on in this frame's physics step by an object before it: starts later in that step
    EXPECT_EQ(inFrame(3), (std::vector<std::string>{"probe fixed", "lazy start", "probe update", "probe late", "lazy late"}));
    w.run(1, 0.02f);
    EXPECT_EQ(inFrame(4), (std::vector<std::string>{"probe fixed", "probe update", "probe late", "lazy late"}));
}

// ---- copies -----------------------------------------------------------------

TEST_F(EngineFrame, ACopyStartsBeforeItsFirstStep) {
    struct Row {
        const char* stage;
        float frame;
        int startFrame;
        const char* firstStep;
    };
    const Row rows[] = {
        {"fixed", 0.05f, 3, "fixed"},       // made in the first of two steps: starts before the second
        {"update", 1.0f / 60, 3, "late"},   // made in the frame step: starts before the after-update step
        {"late", 1.0f / 60, 4, "fixed"},    // made last: starts with the next frame's starts
        {"click", 1.0f / 60, 3, "fixed"},   // made by a button: starts before the frame's physics steps
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stage);
        trace().clear();
        World w("copies.json");
        auto& spawner = w.get<efspawner>("spawner");
        spawner.stage = r.stage;
        if (std::string(r.stage) == "click") {
            w.run(1, r.frame);
            pointer(w, "SpawnButton", PointerEvent::Down);
            w.run(1, r.frame);
            pointer(w, "SpawnButton", PointerEvent::Up);
        } else {
            w.run(2, r.frame);
        }
        w.run(1, r.frame);
        ASSERT_NE(spawner.made, nullptr);
        if (r.startFrame > 3) {
            EXPECT_TRUE(entriesOf(spawner.made).empty());
        }
        w.run(3, r.frame);
        auto e = entriesOf(spawner.made);
        ASSERT_GE(e.size(), 2u);
        EXPECT_EQ(e[0]->what, "start");
        EXPECT_EQ(e[0]->frame, r.startFrame);
        EXPECT_EQ(e[1]->what, r.firstStep);
        EXPECT_EQ(e[1]->frame, r.startFrame);
        EXPECT_EQ(count(spawner.made, "start"), 1);
    }
}

TEST_F(EngineFrame, ACopyHasFreshStateTheTemplatesFieldsAndItsOwnTree) {
    World w("copies.json");
    ObjectImpl& crate = w.obj("crate");
    ObjectImpl& lid = w.obj("lid");
    auto& original = w.get<efprobe>("crate");
    w.run(2);
    original.note = "changed";  // a public field changed at run time is what the copy gets
    original.hits = 7;          // private state is not copied
    w.run(1);
    auto& spawner = w.get<efspawner>("spawner");
    ASSERT_NE(spawner.made, nullptr);
    auto& copy = static_cast<ObjectImpl&>(*spawner.made);
    ASSERT_NE(&copy, &crate);
    auto* b = copy.get<efprobe>();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b, &original);
    EXPECT_EQ(b->note, "changed");
    EXPECT_EQ(b->hits, 0);
    EXPECT_EQ(b->routineSteps, 0);

    // References into the copied tree point at the copy's parts, others stay.
    ASSERT_EQ(copy.childCount(), 1);
    ObjectImpl& copyLid = static_cast<ObjectImpl&>(copy.child(0));
    EXPECT_NE(&copyLid, &lid);
    EXPECT_EQ(b->buddy, &copyLid);
    EXPECT_EQ(b->buddyBody, copyLid.body());
    EXPECT_NE(b->buddyBody, lid.body());
    EXPECT_EQ(b->outside, &w.obj("spawner"));
    EXPECT_EQ(original.buddy, &lid);

    // Placed where asked, its body and its child's body with it.
    EXPECT_NEAR(copy.position().x, 5, 1e-5);
    EXPECT_NEAR(copy.position().y, 5, 1e-5);
    EXPECT_NEAR(copy.rotation(), 30, 1e-4);
    const float rad = 30 * 3.14159265f / 180;
    EXPECT_NEAR(copyLid.position().x, 5 - std::sin(rad), 1e-4);
    EXPECT_NEAR(copyLid.position().y, 5 + std::cos(rad), 1e-4);
    ASSERT_NE(copyLid.body_->b2, nullptr);
    EXPECT_NEAR(copyLid.body_->b2->GetPosition().x, copyLid.position().x, 1e-4);
    EXPECT_NEAR(copyLid.body_->b2->GetPosition().y, copyLid.position().y, 1e-4);
    EXPECT_EQ(w.rt().findObject("crate", 2), &copy);
}

// ---- destruction ---------------------------------------------------------------

TEST_F(EngineFrame, DestroyAfterADelayOfGameTimeEndsTheSurvivorsContacts) {
    World w("destroy.json");
    ObjectImpl& ground = w.obj("ground");
    ObjectImpl& crate = w.obj("crate");
    auto& c = w.get<efprobe>("crate");
    w.run(30);
    ASSERT_EQ(count(&ground, "begin crate"), 1);
    c.tick();
    const int bodies = w.rt().physicsWorld().bodyCount();

    w.rt().destroy(crate, 0.5f);
    w.rt().setTimeScale(0);  // the delay is game time: it stands still
    w.run(60);
    EXPECT_TRUE(crate.exists());
    w.rt().setTimeScale(1);
    w.run(29);
    EXPECT_TRUE(crate.exists());
    EXPECT_EQ(w.rt().find("crate"), &crate);
    EXPECT_EQ(count(&ground, "end crate"), 0);
    EXPECT_GT(c.routineSteps, 0);

    w.run(1);  // half a second of game time has passed at the end of this frame
    const int gone = w.rt().frameCount();
    EXPECT_FALSE(crate.exists());
    EXPECT_EQ(w.rt().find("crate"), nullptr);
    EXPECT_EQ(w.rt().findObject("crate"), nullptr);
    EXPECT_EQ(w.rt().physicsWorld().bodyCount(), bodies - 1);
    ASSERT_EQ(count(&ground, "end crate"), 1);
    EXPECT_EQ(inFrame(gone, &ground).back(), "end crate");
    EXPECT_EQ(count(&crate, "end ground"), 0);  // only the survivor hears it

    const int ticks = c.routineSteps;
    const std::size_t crateEntries = entriesOf(&crate).size();
    w.run(30);
    EXPECT_EQ(entriesOf(&crate).size(), crateEntries);  // no hooks, no routine
    EXPECT_EQ(c.routineSteps, ticks);
}

}  // namespace
