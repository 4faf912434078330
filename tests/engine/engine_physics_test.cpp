// Physics as behaviours see it: contact and trigger reports with the layer
// matrix and the per-pair switch, bodies carried by a moving parent, forces.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_world.h"
#include "platform/registry.h"

namespace {

using sh::engine::ObjectImpl;
using sh::enginetest::World;

int frameOf(sh::Game& g) { return static_cast<sh::engine::Runtime&>(g).frameCount(); }

/// Logs every contact and trigger report as "begin floor", "stay sensor", ... with its frame.
class epcontacts : public sh::Behaviour {
public:
    struct Seen {
        int frame;
        std::string what;
        const sh::Object* other;
        const sh::Collider* otherCollider;
        const sh::Body* otherBody;
        std::string otherTag;
    };
    std::vector<Seen> seen;
    std::function<void(const std::string&)> onSeen;  // after each note

    void onContactBegin(const sh::Contact& c) override { note("begin", c); }
    void onContactStay(const sh::Contact& c) override { note("stay", c); }
    void onContactEnd(const sh::Contact& c) override { note("end", c); }
    void onTriggerEnter(const sh::Contact& c) override { note("enter", c); }
    void onTriggerStay(const sh::Contact& c) override { note("inside", c); }
    void onTriggerExit(const sh::Contact& c) override { note("exit", c); }

    /// What it was told from its `first` note on, in order.
    std::vector<std::string> toldSince(std::size_t first) const {
        std::vector<std::string> out;
        for (std::size_t i = first; i < seen.size(); ++i) out.push_back(seen[i].what);
        return out;
    }
    int count(const std::string& what, int fromFrame = 0) const {
        int n = 0;
        for (const auto& s : seen) n += s.what == what && s.frame >= fromFrame;
        return n;
    }
    static void describe(sh::Describe<epcontacts>&) {}

private:
    void note(const char* kind, const sh::Contact& c) {
        seen.push_back({frameOf(game()), std::string(kind) + " " + c.other.name(), &c.other, &c.otherCollider,
                        c.otherBody, c.otherTag()});
        if (onSeen) onSeen(seen.back().what);
    }
};

/// Moves its object by `step` along its own axes every frame.
class epmover : public sh::Behaviour {
public:
    sh::Vec3 step;
    void update() override { object().translate(step); }
    static void describe(sh::Describe<epmover>& d) { d.pub("step", &epmover::step); }
};

/// Adds `force` once: in its first physics step, or (inUpdate) in the frame step of frame 2.
/// Keeps the velocity it sees at the start of every physics step.
class epforce : public sh::Behaviour {
public:
    sh::Vec2 force;
    bool inUpdate = false;
    bool applied = false;
    std::vector<sh::Vec2> seen;

    void fixedUpdate() override {
        seen.push_back(object().body()->velocity());
        if (!inUpdate && !applied) apply();
    }
    void update() override {
        if (inUpdate && !applied && frameOf(game()) == 2) apply();
    }
    static void describe(sh::Describe<epforce>& d) {
        d.pub("force", &epforce::force).pub("inUpdate", &epforce::inUpdate).priv("applied", &epforce::applied);
    }

private:
    void apply() {
        object().body()->addForce(force);
        applied = true;
    }
};

sh::Registered<epcontacts> registeredContacts("epcontacts");
sh::Registered<epmover> registeredMover("epmover");
sh::Registered<epforce> registeredForce("epforce");

constexpr float kStep = 0.02f;  // frames of one whole physics step each

// ---- contacts and triggers -----------------------------------------------------

TEST(EnginePhysics, ContactAndTriggerReportsReachBothSidesEveryStep) {
    World w("contacts.json");
    auto& floor = w.get<epcontacts>("floor");
    auto& box = w.get<epcontacts>("box");
    auto& sensor = w.get<epcontacts>("sensor");
    w.run(5, kStep);
    for (auto* side : {&floor, &box}) {
        EXPECT_EQ(side->count(side == &floor ? "begin box" : "begin floor"), 1);
        EXPECT_EQ(side->count(side == &floor ? "stay box" : "stay floor"), 4);  // every step after the first
    }
    EXPECT_EQ(box.count("enter sensor"), 1);
    EXPECT_EQ(box.count("inside sensor"), 4);
    EXPECT_EQ(sensor.count("enter box"), 1);
    EXPECT_EQ(sensor.count("inside box"), 4);
    EXPECT_EQ(floor.count("enter sensor") + sensor.count("begin floor"), 0);  // two static colliders never meet

    // Each side is told the other object, its collider, its body (none for a
    // collider without one) and its tag.
    const auto& toFloor = floor.seen.front();
    EXPECT_EQ(toFloor.other, &w.obj("box"));
    EXPECT_EQ(toFloor.otherCollider, w.obj("box").collider(0));
    EXPECT_EQ(toFloor.otherBody, w.obj("box").body());
    EXPECT_EQ(toFloor.otherTag, "Player");
    const auto& toBox = box.seen.at(box.seen.front().what == "begin floor" ? 0 : 1);
    ASSERT_EQ(toBox.what, "begin floor");
    EXPECT_EQ(toBox.other, &w.obj("floor"));
    EXPECT_EQ(toBox.otherBody, nullptr);
    EXPECT_EQ(toBox.otherTag, "yer");
}

// A handler that ends another pair while the stays are being told: that pair's
// end is told at once, and its stay in this step still follows (it was
// touching when the step's reports were taken); from the next step it is gone.
TEST(EnginePhysics, APairEndedByAStayHandlerIsStillToldItsStayInThatStep) {
    World w("contacts.json");
    auto& floor = w.get<epcontacts>("floor");
    auto& box = w.get<epcontacts>("box");
    w.run(3, kStep);
    floor.onSeen = [&](const std::string& what) {
        if (what == "stay box") w.obj("sensor").setActive(false);
    };
    const std::size_t before = box.seen.size();
    w.run(1, kStep);
    const std::vector<std::string> told = box.toldSince(before);
    EXPECT_EQ(told, (std::vector<std::string>{"exit sensor", "stay floor", "inside sensor"}));
    floor.onSeen = nullptr;
    w.run(2, kStep);
    EXPECT_EQ(box.count("inside sensor", w.rt().frameCount() - 1), 0);
    EXPECT_EQ(box.count("stay floor", w.rt().frameCount() - 1), 2);
    EXPECT_EQ(box.count("exit sensor"), 1);
}

// Two handlers in one walk of the stays each turn their own side off: the
// first one's reports are told at once, in the middle of the walk, and the
// second pair, ended while it is being told, still keeps its place in the walk
// (the floor's side of the first pair and the sensor's of the second are off).
TEST(EnginePhysics, PairsEndedByStayHandlersAfterAnEarlierHandlersReportsStayInTheWalk) {
    World w("contacts.json");
    auto& floor = w.get<epcontacts>("floor");
    auto& box = w.get<epcontacts>("box");
    w.run(3, kStep);
    floor.onSeen = [&](const std::string& what) {
        if (what == "stay box") w.obj("floor").setActive(false);
    };
    box.onSeen = [&](const std::string& what) {
        if (what == "inside sensor") w.obj("sensor").setActive(false);
    };
    const std::size_t before = box.seen.size();
    w.run(1, kStep);
    const std::vector<std::string> told = box.toldSince(before);
    EXPECT_EQ(told, (std::vector<std::string>{"end floor", "stay floor", "inside sensor", "exit sensor"}));
    floor.onSeen = box.onSeen = nullptr;
    w.run(2, kStep);
    EXPECT_EQ(box.seen.size(), before + told.size());  // nothing touches the box any more
}

// Each switch, thrown in mid-contact between frames, ends the contact in the next
// step (no "stay" in it), leaves the box's other contact alone, and brings the
// contact back with a new begin when thrown back. A long rest first lets the
// box fall asleep, which must not hide either change.
TEST(EnginePhysics, SwitchesInMidContactEndItFromTheNextStep) {
    struct Row {
        const char* name;
        bool trigger;  // the box's contact with the sensor, or with the floor
        std::function<void(World&)> before, off, on;
    };
    auto col = [](World& w, const char* n) -> sh::Collider& { return *w.obj(n).collider(0); };
    const Row rows[] = {
        {"layer matrix, solid", false, nullptr,
         [](World& w) { w.rt().ignoreLayerCollision(0, 1, true); },
         [](World& w) { w.rt().ignoreLayerCollision(0, 1, false); }},
        {"layer matrix, trigger", true, nullptr,
         [](World& w) { w.rt().ignoreLayerCollision(2, 1, true); },
         [](World& w) { w.rt().ignoreLayerCollision(2, 1, false); }},
        {"collider pair, solid", false, nullptr,
         [&](World& w) { w.rt().ignoreCollision(col(w, "box"), col(w, "floor"), true); },
         [&](World& w) { w.rt().ignoreCollision(col(w, "floor"), col(w, "box"), false); }},
        {"collider pair, trigger", true, nullptr,
         [&](World& w) { w.rt().ignoreCollision(col(w, "sensor"), col(w, "box"), true); },
         [&](World& w) { w.rt().ignoreCollision(col(w, "box"), col(w, "sensor"), false); }},
        {"layer change, solid", false, [](World& w) { w.rt().ignoreLayerCollision(0, 3, true); },
         [](World& w) { w.obj("box").setLayer(3); }, [](World& w) { w.obj("box").setLayer(1); }},
        {"layer change, trigger", true, [](World& w) { w.rt().ignoreLayerCollision(2, 4, true); },
         [](World& w) { w.obj("box").setLayer(4); }, [](World& w) { w.obj("box").setLayer(1); }},
    };
    for (const Row& r : rows) {
        for (int rest : {5, 80}) {
            SCOPED_TRACE(std::string(r.name) + ", rest " + std::to_string(rest));
            World w("contacts.json");
            if (r.before) r.before(w);
            auto& box = w.get<epcontacts>("box");
            auto& other = w.get<epcontacts>(r.trigger ? "sensor" : "floor");
            const std::string peer = r.trigger ? "sensor" : "floor", untouched = r.trigger ? "floor" : "sensor";
            const char* begin = r.trigger ? "enter " : "begin ";
            const char* stay = r.trigger ? "inside " : "stay ";
            const char* end = r.trigger ? "exit " : "end ";
            const char* otherStay = r.trigger ? "stay " : "inside ";
            w.run(rest, kStep);
            ASSERT_EQ(box.count(begin + peer), 1);
            ASSERT_EQ(box.count(stay + peer), rest - 1);

            r.off(w);
            w.run(1, kStep);
            const int f = w.rt().frameCount();
            EXPECT_EQ(box.count(end + peer, f), 1);
            EXPECT_EQ(other.count(std::string(end) + "box", f), 1);
            EXPECT_EQ(box.count(stay + peer, f), 0);
            EXPECT_EQ(box.count(otherStay + untouched, f), 1);  // the other contact goes on
            w.run(3, kStep);
            EXPECT_EQ(box.count(stay + peer, f) + box.count(begin + peer, f) + box.count(end + peer, f), 1);

            r.on(w);
            w.run(1, kStep);
            const int g = w.rt().frameCount();
            EXPECT_EQ(box.count(begin + peer, g), 1);
            EXPECT_EQ(other.count(std::string(begin) + "box", g), 1);
            w.run(1, kStep);
            EXPECT_EQ(box.count(stay + peer, g + 1), 1);
        }
    }
}

TEST(EnginePhysics, LayerMatrixIsSymmetricAndReadable) {
    World w("contacts.json");
    EXPECT_TRUE(w.rt().layersCollide(8, 19));
    w.rt().ignoreLayerCollision(19, 8, true);
    EXPECT_FALSE(w.rt().layersCollide(8, 19));
    EXPECT_FALSE(w.rt().layersCollide(19, 8));
    EXPECT_TRUE(w.rt().layersCollide(8, 8));
    w.rt().ignoreLayerCollision(8, 19, false);
    EXPECT_TRUE(w.rt().layersCollide(19, 8));
}

// ---- bodies carried by their parent ----------------------------------------------

void expectBodyAtObject(ObjectImpl& o) {
    ASSERT_TRUE(o.body_.has_value());
    ASSERT_NE(o.body_->b2, nullptr);
    EXPECT_NEAR(o.body_->b2->GetPosition().x, o.position().x, 1e-4) << o.name();
    EXPECT_NEAR(o.body_->b2->GetPosition().y, o.position().y, 1e-4) << o.name();
}

TEST(EnginePhysics, ADynamicBodyRidesAPlatformMovedByTranslate) {
    World w("parent.json");
    ObjectImpl& platform = w.obj("platform");
    ObjectImpl& rider = w.obj("rider");
    ObjectImpl& hopper = w.obj("hopper");
    w.run(20);  // the hopper lands
    ASSERT_NEAR(hopper.position().y, 0.45f, 0.02f);

    // Landing on the platform: parented at run time, world place and own scale kept.
    const sh::Vec3 at = hopper.position();
    hopper.setParent(&platform);
    EXPECT_EQ(hopper.parent(), &platform);
    EXPECT_NEAR(hopper.position().x, at.x, 1e-5);
    EXPECT_NEAR(hopper.position().y, at.y, 1e-5);
    EXPECT_EQ(hopper.localScale(), (sh::Vec3{0.8f, 0.8f, 1}));

    const float riderX = rider.position().x, hopperX = hopper.position().x;
    w.get<epmover>("platform").step = {0.05f, 0, 0};
    w.run(60);
    EXPECT_NEAR(platform.position().x, 3.0f, 1e-4);
    EXPECT_NEAR(rider.position().x, riderX + 3.0f, 2e-3);
    EXPECT_NEAR(hopper.position().x, hopperX + 3.0f, 2e-3);
    EXPECT_NEAR(rider.position().y, 0.5f, 0.02f);
    expectBodyAtObject(rider);
    expectBodyAtObject(hopper);

    // Upwards, and along the platform's own axes once it is turned.
    w.get<epmover>("platform").step = {0, 0.01f, 0};
    w.run(60);
    EXPECT_NEAR(platform.position().y, 0.6f, 1e-4);
    EXPECT_NEAR(rider.position().y, 1.1f, 0.02f);
    EXPECT_NEAR(hopper.position().y, 1.05f, 0.02f);
    expectBodyAtObject(rider);

    platform.rotateZ(90);
    const sh::Vec3 p0 = platform.position();
    platform.translate({1, 0, 0});
    EXPECT_NEAR(platform.position().x, p0.x, 1e-5);
    EXPECT_NEAR(platform.position().y, p0.y + 1, 1e-5);
    expectBodyAtObject(rider);

    EXPECT_EQ(rider.localScale(), (sh::Vec3{0.5f, 0.5f, 1}));
    EXPECT_EQ(hopper.localScale(), (sh::Vec3{0.8f, 0.8f, 1}));
}

TEST(EnginePhysics, ACollidersOwnBodyFollowsAParentMovedByPhysics) {
    World w("parent.json");
    ObjectImpl& faller = w.obj("faller");
    ObjectImpl& feet = w.obj("feet");
    w.run(30);
    ASSERT_LT(faller.position().y, 4.0f);
    EXPECT_NEAR(feet.position().y, faller.position().y - 0.5f, 1e-4);
    expectBodyAtObject(feet);
}

TEST(EnginePhysics, TheSameRunGivesTheSameResultsBitForBit) {
    auto play = [] {
        World w("parent.json");
        w.get<epmover>("platform").step = {0.03f, 0.01f, 0};
        std::vector<float> out;
        for (int i = 0; i < 120; ++i) {
            w.run(1, i % 3 ? 1.0f / 60 : 1.0f / 45);
            if (i == 20) w.obj("hopper").setParent(&w.obj("platform"));
            for (auto* o : w.rt().objects()) {
                const sh::Vec3 p = o->position();
                out.insert(out.end(), {p.x, p.y, o->rotation()});
            }
        }
        return out;
    };
    const auto first = play(), second = play();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) ASSERT_EQ(first[i], second[i]) << "value " << i;
}

// ---- forces ---------------------------------------------------------------------

TEST(EnginePhysics, AForceChangesVelocityByForceOverMassTimesTheStep) {
    World w("force.json");
    w.run(5, kStep);
    const float g = -9.81f;
    struct Row {
        const char* name;
        float mass;
        sh::Vec2 force;
        float gravityScale;
        std::size_t stepWithForce;  // index into `seen` of the step that applied it
    };
    const Row rows[] = {
        {"puck", 2, {10, 0}, 0, 0},
        {"light", 0.5f, {-1, 3}, 0, 0},
        {"falling", 4, {0, 3}, 1, 0},
        {"late", 1, {0, 5}, 0, 2},  // added in frame 2's frame step: acts in frame 3's step
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto& f = w.get<epforce>(r.name);
        EXPECT_FLOAT_EQ(w.obj(r.name).body()->mass(), r.mass);
        ASSERT_GE(f.seen.size(), r.stepWithForce + 3);
        const sh::Vec2 before = f.seen[r.stepWithForce], after = f.seen[r.stepWithForce + 1],
                       next = f.seen[r.stepWithForce + 2];
        EXPECT_NEAR(after.x - before.x, r.force.x / r.mass * kStep, 1e-5);
        EXPECT_NEAR(after.y - before.y, (r.force.y / r.mass + g * r.gravityScale) * kStep, 1e-5);
        // Only for one step.
        EXPECT_NEAR(next.x - after.x, 0, 1e-6);
        EXPECT_NEAR(next.y - after.y, g * r.gravityScale * kStep, 1e-5);
    }
}

}  // namespace
