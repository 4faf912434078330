// Replays are exact: each recorded play-through, run three times, gives the
// same digest of every frame's state (each object's activity, place and
// velocity, bit for bit) and of its event log (triggers, sounds, scene loads).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/objects.h"
#include "engine/runtime.h"
#include "engine/scenario.h"

namespace fs = std::filesystem;

namespace {

// Plays each listed scenario three times and compares one 64-bit hash per run. The per-frame
// callback feeds the objects' state into the run's Digest and hashes the event log so far into a
// fresh one, whose final value is added once at the end. The hash depends on order, so objects,
// fields and events must be visited in the same order in each run. Paths start from a root two
// parent steps above the fixtures path.
const fs::path kRoot = fs::path(SH_TEST_FIXTURES).parent_path().parent_path();

class Digest {
public:
    void add(const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
    }
    // The + 1 takes in the terminating zero, so "ab" then "c" feeds different bytes from "a" then
    // "bc".
    void add(const std::string& s) { add(s.data(), s.size() + 1); }
    // Hashes the raw bytes, not the value: 0.0f and -0.0f compare equal but count as a difference
    // here.
    void add(float f) { add(&f, sizeof f); }
    void add(int i) { add(&i, sizeof i); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 14695981039346656037ull;
};

void addFrame(Digest& d, sh::engine::Runtime& rt) {
    d.add(rt.frameCount());
    for (const sh::engine::ObjectImpl* o : rt.objects()) {
        d.add(o->name());
        d.add(int(o->activeInHierarchy()));
        const sh::Vec3 p = o->position();
        d.add(p.x);
        d.add(p.y);
        if (auto* b = const_cast<sh::engine::ObjectImpl*>(o)->body()) {
            const sh::Vec2 v = b->velocity();
            d.add(v.x);
            d.add(v.y);
        }
    }
}

void addEvents(Digest& d, const sh::engine::Runtime& rt) {
    for (const auto& t : rt.triggers()) {
        d.add(t.frame);
        d.add(t.object);
        d.add(t.trigger);
    }
    for (const auto& s : rt.sounds()) {
        d.add(s.frame);
        d.add(s.object);
        d.add(s.clip);
        d.add(s.action);
    }
    for (const auto& e : rt.sceneEvents()) {
        d.add(e.frame);
        d.add(e.index);
    }
}

std::vector<fs::path> playThroughs() {
    std::vector<fs::path> out = {kRoot / "tests/scenarios/content/full-loop.json"};
    const fs::path recordings = kRoot / "content/levels/recordings";
    if (fs::is_directory(recordings))
        for (const auto& e : fs::directory_iterator(recordings)) {
            // Directory order is unspecified, which does not matter here: a file's digests are
            // compared only with each other.
            const std::string name = e.path().filename().string();
            if (name.ends_with(".win.json") || name.ends_with(".stars.json")) out.push_back(e.path());
        }
    return out;
}

}  // namespace

TEST(Determinism, EachPlayThroughGivesTheSameDigestThreeTimes) {
    for (const fs::path& file : playThroughs()) {
        SCOPED_TRACE(file.string());
        std::vector<std::uint64_t> digests;
        for (int run = 0; run < 3; ++run) {
            Digest d;
            const sh::engine::Runtime* last = nullptr;
            std::uint64_t lastEvents = 0;
            sh::engine::ScenarioOptions o;
            o.onFrame = [&](sh::engine::Runtime& rt) {
                addFrame(d, rt);
                Digest events;  // the log so far; the last frame's is the whole log
                addEvents(events, rt);
                last = &rt;
                // Kept as a number, so nothing has to read the runtime through last once
                // runScenario has returned.
                lastEvents = events.value();
            };
            std::ostringstream out, err;
            const fs::path cwd = fs::current_path();
            fs::current_path(kRoot);  // scenarios name scenes relative to the project
            sh::engine::runScenario(file, out, err, o);
            // Goes back before the ASSERT below, which leaves the test when it fails.
            fs::current_path(cwd);
            // With no frame played, three empty digests would agree; this makes such a run fail.
            ASSERT_NE(last, nullptr) << err.str();
            // Passes the address because add(lastEvents) would be ambiguous between int and float.
            d.add(&lastEvents, sizeof lastEvents);
            digests.push_back(d.value());
        }
        EXPECT_EQ(digests[0], digests[1]);
        EXPECT_EQ(digests[0], digests[2]);
    }
}
