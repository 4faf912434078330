// The cost of engine frames on a lively pile of bodies, beside the cost of a
// raw Box2D world holding the same bodies, run in lockstep with it.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "engine/host.h"

namespace {

using namespace sh::bench;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUpSteps = 200;  // 4 s: the bodies have landed and the pile is churning

std::unique_ptr<sh::engine::Host> pileHost(int bodies) {
    sh::engine::HostOptions o;
    o.prefsFile = scratchDir() / "frame-prefs.json";
    o.manualClock = sh::Moment{1'800'000'000};
    o.echoLog = false;
    auto host = std::make_unique<sh::engine::Host>(std::move(o));
    host->runtime().loadSceneFileNow(pileScene(bodies));
    return host;
}

int touchingContacts(b2World& w) {
    int n = 0;
    for (b2Contact* c = w.GetContactList(); c; c = c->GetNext()) n += c->IsTouching() ? 1 : 0;
    return n;
}

/// The pile built straight on b2World, as the engine builds it (same order,
/// shapes, friction, mass and damping), kicked by the same rule, stepped on
/// the same fixed-step schedule. No contact listener, no filter, no objects.
class RawPile {
public:
    explicit RawPile(int bodies) : world_(b2Vec2(0, -9.81f)) {
        for (const Piece& p : pileLayout(bodies)) {
            b2BodyDef bd;
            bd.type = p.dynamic ? b2_dynamicBody : b2_staticBody;
            bd.position.Set(p.x, p.y);
            bd.angularDamping = PileSettings::angularDamping;
            b2Body* b = world_.CreateBody(&bd);
            b2FixtureDef fd;
            fd.friction = PileSettings::friction;
            fd.restitution = 0;
            fd.density = 1;
            b2PolygonShape box;
            b2CircleShape circle;
            if (p.circle) {
                circle.m_radius = p.w / 2;
                fd.shape = &circle;
            } else {
                box.SetAsBox(p.w / 2, p.h / 2, b2Vec2(0, 0), 0);
                fd.shape = &box;
            }
            b->CreateFixture(&fd);
            if (p.dynamic) {
                b2MassData md;
                b->GetMassData(&md);
                md.I *= PileSettings::mass / md.mass;
                md.mass = PileSettings::mass;
                b->SetMassData(&md);
                bodies_.push_back({b, p.phase});
            }
        }
    }

    /// The engine's schedule: whole fixed steps out of the accumulated time.
    /// (Kept out of line so that a profiler can count it beside Runtime::frame.)
    [[gnu::noinline]] void advance(float seconds) {
        accumulator_ += double(seconds);
        const double step = PileSettings::step;
        while (accumulator_ + 1e-9 >= step) {
            accumulator_ -= step;
            stepOnce();
        }
    }

    void stepOnce() {
        for (auto& [b, phase] : bodies_) {
            const sh::Vec2 f = kickForce(steps_, phase, PileSettings::period, PileSettings::kick, b->GetMass());
            if (f.y != 0) b->ApplyForceToCenter(b2Vec2(f.x, f.y), true);
        }
        world_.Step(PileSettings::step, PileSettings::velocityIterations, PileSettings::positionIterations);
        ++steps_;
    }

    int steps() const { return steps_; }
    int touching() { return touchingContacts(world_); }

private:
    b2World world_;
    std::vector<std::pair<b2Body*, int>> bodies_;
    double accumulator_ = 0;
    int steps_ = 0;
};

template <class F>
double timed(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

/// Which world runs first in each timed iteration.
enum class Order { EngineFirst, RawFirst, Alternate };

/// Engine frames of `frameSeconds` on the pile, each followed (or preceded,
/// or in turn) by the raw world's share of Box2D work for the same time. The reported time is the
/// engine frame alone; the counters give the raw world's time for the same
/// frame and the ratio of the two.
void lockstep(benchmark::State& state, float frameSeconds, Order order = Order::EngineFirst) {
    const int bodies = int(state.range(0));
    auto host = pileHost(bodies);
    auto& rt = host->runtime();
    RawPile raw(bodies);
    const int warmFrames = int(kWarmUpSteps * PileSettings::step / frameSeconds + 0.5f);
    for (int i = 0; i < warmFrames; ++i) {
        rt.frame(frameSeconds);
        raw.advance(frameSeconds);
    }
    auto* first = rt.findObject("body-0");
    auto* popper = first ? first->get<benchpopper>() : nullptr;
    if (!popper) return state.SkipWithError("the pile scene has no benchpopper on body-0");
    const int stepsBefore = popper->steps;
    const int rawStepsBefore = raw.steps();

    double engineSeconds = 0, rawSeconds = 0;
    bool rawFirst = order == Order::RawFirst;
    for (auto _ : state) {
        double r = 0;
        if (rawFirst) r = timed([&] { raw.advance(frameSeconds); });
        const double e = timed([&] { rt.frame(frameSeconds); });
        if (!rawFirst) r = timed([&] { raw.advance(frameSeconds); });
        engineSeconds += e;
        rawSeconds += r;
        state.SetIterationTime(e);
        if (order == Order::Alternate) rawFirst = !rawFirst;
    }

    const int steps = popper->steps - stepsBefore;
    if (steps != raw.steps() - rawStepsBefore)
        return state.SkipWithError("the engine and the raw world ran different numbers of steps");
    const double iterations = double(state.iterations());
    state.counters["steps_per_frame"] = steps / iterations;
    state.counters["box2d_us"] = rawSeconds / iterations * 1e6;
    state.counters["x_box2d"] = rawSeconds > 0 ? engineSeconds / rawSeconds : 0.0;
    // Equal when both worlds ran the same simulation.
    state.counters["touching"] = touchingContacts(rt.physicsWorld().world());
    state.counters["raw_touching"] = raw.touching();
}

/// One frame at 60 frames a second: 0 or 1 physics steps (5 steps in 6 frames).
void BM_EngineFrame60(benchmark::State& state) { lockstep(state, 1 / 60.f); }

/// One frame of exactly one physics step (0.02 s).
void BM_EngineStep(benchmark::State& state) { lockstep(state, PileSettings::step); }

/// BM_EngineStep with the raw world's share run before the engine frame in
/// each iteration instead of after it: what the order alone does to x_box2d.
void BM_EngineStepRawFirst(benchmark::State& state) { lockstep(state, PileSettings::step, Order::RawFirst); }

/// BM_EngineStep and BM_EngineFrame60 with the order turned round every
/// iteration, so that what running first or second costs falls on both sides alike.
void BM_EngineStepAlternate(benchmark::State& state) { lockstep(state, PileSettings::step, Order::Alternate); }
void BM_EngineFrame60Alternate(benchmark::State& state) { lockstep(state, 1 / 60.f, Order::Alternate); }

/// One step of the raw Box2D world alone, with the engine out of the picture.
void BM_Box2DStep(benchmark::State& state) {
    RawPile raw(int(state.range(0)));
    for (int i = 0; i < kWarmUpSteps; ++i) raw.stepOnce();
    for (auto _ : state) raw.stepOnce();
    state.counters["touching"] = raw.touching();
}

void pileSizes(benchmark::internal::Benchmark* b) {
    b->ArgName("bodies")->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_EngineFrame60)->Apply(pileSizes)->UseManualTime();
BENCHMARK(BM_EngineStep)->Apply(pileSizes)->UseManualTime();
BENCHMARK(BM_EngineStepRawFirst)->Apply(pileSizes)->UseManualTime();
BENCHMARK(BM_EngineStepAlternate)->Apply(pileSizes)->UseManualTime();
BENCHMARK(BM_EngineFrame60Alternate)->Apply(pileSizes)->UseManualTime();
BENCHMARK(BM_Box2DStep)->Apply(pileSizes);

}  // namespace
