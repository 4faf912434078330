// Trigger pairs that no behaviour acts on are left out of the physics world:
// the pairs that are heard keep their reports, and every level recording
// plays bit for bit as it does with every pair tested.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scenario.h"
#include "engine_world.h"
#include "platform/registry.h"

namespace {

using sh::enginetest::World;

/// Acts, like the game's zones, only on the Player tag.
class utplayerzone : public sh::Behaviour {
public:
    // Reports in the order they arrive, public so that the tests can compare the whole list.
    std::vector<std::string> seen;
    void onTriggerEnter(const sh::Contact& c) override { note("enter", c); }
    void onTriggerExit(const sh::Contact& c) override { note("exit", c); }
    // This declaration is what lets the runtime drop pairs with other tags. It must cover every
    // tag that note() acts on, or reports that matter would be lost.
    static void describe(sh::Describe<utplayerzone>& d) { d.hearsTriggersFrom({"Player"}); }

private:
    // The tag is still checked here because with every pair tested the crate also has a contact
    // with the zone, and seen must come out the same in both modes.
    void note(const char* kind, const sh::Contact& c) {
        if (c.otherTag() == "Player") seen.push_back(std::string(kind) + " " + c.other.name());
    }
};

/// Hears every trigger, from anyone.
class utanytrigger : public sh::Behaviour {
public:
    std::vector<std::string> seen;
    void onTriggerEnter(const sh::Contact& c) override { seen.push_back("enter " + c.other.name()); }
    // Naming no tags leaves the behaviour hearing everyone, so pairs with its object are kept
    // whatever the other side is.
    static void describe(sh::Describe<utanytrigger>&) {}
};

sh::Registered<utplayerzone> registeredZone("utplayerzone");
sh::Registered<utanytrigger> registeredAny("utanytrigger");

/// The pairs of object names that have a Box2D contact, each written "a/b" in name order.
std::set<std::string> contactPairs(World& w) {
    std::set<std::string> out;
    // Box2D keeps a contact as soon as two bounding boxes overlap, touching or not, so this list
    // shows which pairs are tested at all, not just those that reported something.
    for (b2Contact* c = w.rt().physicsWorld().world().GetContactList(); c; c = c->GetNext()) {
        auto name = [](b2Fixture* f) {
            // The cast relies on the engine storing a ColliderImpl pointer in the user data of
            // every fixture.
            return reinterpret_cast<sh::engine::ColliderImpl*>(f->GetUserData().pointer)->owner_.name();
        };
        std::string a = name(c->GetFixtureA()), b = name(c->GetFixtureB());
        // Which fixture is A and which is B is up to Box2D. Sorting the names makes zone and crate
        // "crate/zone" either way, and the set folds several contacts between the same two objects
        // into one.
        if (b < a) std::swap(a, b);
        out.insert(a + "/" + b);
    }
    return out;
}

sh::engine::RuntimeConfig hearingAll(bool all) {
    sh::engine::RuntimeConfig c;
    // The two flags are opposites: hearing all means declining nothing.
    c.declineUnheardTriggers = !all;
    return c;
}

// The crate has no listener and is not a Player, so both its pairs vanish when unheard ones are
// declined. The rabbit's pair stays because the zone hears Player, and the ear's because the ear
// hears anyone.
TEST(UnheardTriggers, OnlyPairsSomeoneActsOnReachThePhysics) {
    struct Case {
        const char* what;
        bool hearAll;
        std::set<std::string> pairs;
    };
    const Case cases[] = {
        {"declined", false, {"rabbit/zone", "ear/zone"}},
        {"every pair tested", true, {"rabbit/zone", "ear/zone", "crate/zone", "crate/plain"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w("unheard-triggers.json", hearingAll(c.hearAll));
        w.run(3, 0.02f);
        EXPECT_EQ(contactPairs(w), c.pairs);
        // Each side hears the same either way: the zone the rabbit, the ear the zone.
        EXPECT_EQ(w.get<utplayerzone>("zone").seen, std::vector<std::string>{"enter rabbit"});
        EXPECT_EQ(w.get<utanytrigger>("ear").seen, std::vector<std::string>{"enter zone"});
    }
}

TEST(UnheardTriggers, ABehaviourAddedLaterBringsItsObjectsPairsBack) {
    World w("unheard-triggers.json");
    w.run(3, 0.02f);
    ASSERT_EQ(contactPairs(w).count("crate/plain"), 0u);
    const sh::ClassInfo* any = sh::ClassRegistry::instance().find("utanytrigger");
    ASSERT_NE(any, nullptr);
    // The ClassInfo goes in with the instance. The new listener hears anyone, so both of the
    // crate's pairs must be back after a single frame, though neither plain nor zone has changed.
    w.obj("crate").addBehaviour(any->create(), *any);
    w.run(1, 0.02f);
    EXPECT_EQ(contactPairs(w).count("crate/plain"), 1u);
    EXPECT_EQ(contactPairs(w).count("crate/zone"), 1u);
}

/// Every body's placement, velocities and sleep, hashed after each frame.
struct Trace {
    std::vector<std::uint64_t> frames;
    void add(sh::engine::Runtime& rt) {
        std::uint64_t h = 1469598103934665603ull;
        auto mix = [&h](const void* p, std::size_t n) {
            const auto* b = static_cast<const unsigned char*>(p);
            // Each byte is folded into the running hash, so order counts: both runs must list
            // their bodies in the same order. Hashing raw bytes is stricter than comparing floats,
            // since 0.0 and -0.0 differ here.
            for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
        };
        for (b2Body* b = rt.physicsWorld().world().GetBodyList(); b; b = b->GetNext()) {
            const b2Transform& xf = b->GetTransform();
            const b2Vec2 v = b->GetLinearVelocity();
            const float w = b->GetAngularVelocity();
            const bool awake = b->IsAwake();
            mix(&xf, sizeof xf);
            mix(&v, sizeof v);
            mix(&w, sizeof w);
            mix(&awake, sizeof awake);
        }
        frames.push_back(h);
    }
};

std::vector<std::filesystem::path> recordings() {
    std::vector<std::filesystem::path> out;
    const auto dir = std::filesystem::path(SH_CONTENT_DIR) / "levels" / "recordings";
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.ends_with(".win.json") || n.ends_with(".stars.json")) out.push_back(e.path());
    }
    // Directory order is unspecified; sorting keeps the run order, and the choice of every tenth
    // file below, the same each time.
    std::sort(out.begin(), out.end());
#if defined(__SANITIZE_ADDRESS__)
    // Ten times slower under the sanitizers: every tenth one there.
    std::vector<std::filesystem::path> some;
    for (std::size_t i = 0; i < out.size(); i += 10) some.push_back(out[i]);
    out.swap(some);
#endif
    return out;
}

TEST(UnheardTriggers, EveryLevelRecordingPlaysBitForBitAsWithEveryPairTested) {
    const auto files = recordings();
    // With no recordings the loop would pass without checking anything.
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        // Index 0 holds the run with unheard pairs declined, index 1 the run with every pair
        // tested.
        Trace traces[2];
        std::string outputs[2];
        int results[2];
        for (int all = 0; all < 2; ++all) {
            sh::engine::ScenarioOptions o;
            o.hearAllTriggers = all == 1;
            o.onFrame = [&t = traces[all]](sh::engine::Runtime& rt) { t.add(rt); };
            std::ostringstream out, err;
            results[all] = sh::engine::runScenario(file, out, err, o);
            outputs[all] = out.str();
        }
        EXPECT_EQ(results[0], 0);
        EXPECT_EQ(results[0], results[1]);
        EXPECT_EQ(outputs[0], outputs[1]);
        // Needed beside the mismatch below, which stops at the end of the shorter trace: if the
        // second run merely went on longer, only this check would notice.
        EXPECT_EQ(traces[0].frames.size(), traces[1].frames.size());
        const auto parted = std::mismatch(traces[0].frames.begin(), traces[0].frames.end(), traces[1].frames.begin(),
                                          traces[1].frames.end());
        EXPECT_TRUE(parted.first == traces[0].frames.end())
            << "the bodies part after frame " << (parted.first - traces[0].frames.begin()) + 1;
    }
}

}  // namespace
