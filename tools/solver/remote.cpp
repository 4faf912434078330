#include "remote.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace sh::solver {

namespace {

struct Writer {
    std::string s;
    template <class T>
    void raw(T v) {
        s.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void text(const std::string& t) { raw(std::uint32_t(t.size())), s += t; }
    void action(const Action& a) { raw(a.turn), raw(a.shoot), raw(std::int32_t(a.wait)), raw(std::int32_t(a.hold)); }
    void actions(const std::vector<Action>& m) {
        raw(std::uint32_t(m.size()));
        for (const Action& a : m) action(a);
    }
    void points(const std::vector<Vec2>& p) {
        raw(std::uint32_t(p.size()));
        for (Vec2 v : p) raw(v.x), raw(v.y);
    }
    void ints(const std::vector<int>& v) {
        raw(std::uint32_t(v.size()));
        for (int i : v) raw(std::int32_t(i));
    }
    void level(const LevelRef& l) {
        raw(std::int32_t(l.level)), raw(l.variant), raw(std::uint64_t(l.sceneHash));
        text(l.buildList.string()), text(l.pinned.string()), text(l.scene.string());
    }
    void outcome(const Outcome& o) {
        raw(std::int32_t(o.result)), raw(std::int32_t(o.frame)), raw(o.jumped);
        const engine::RabbitState& r = o.at;
        raw(r.found), raw(r.position.x), raw(r.position.y), raw(r.position.z), raw(r.velocity.x), raw(r.velocity.y);
        raw(r.facing), raw(r.grounded), raw(r.dead), raw(std::int32_t(r.stars)), raw(std::int32_t(r.carrots));
        raw(r.finished), raw(std::int32_t(r.groundId)), text(r.ground), raw(r.onPlatform), raw(r.groundLeft), raw(r.groundRight);
    }
};

struct Reader {
    const std::string& s;
    std::size_t at = 0;
    template <class T>
    T raw() {
        T v;
        if (at + sizeof v > s.size()) throw std::runtime_error("a worker's message is cut short");
        std::memcpy(&v, s.data() + at, sizeof v);
        at += sizeof v;
        return v;
    }
    std::string text() {
        const std::size_t n = raw<std::uint32_t>();
        if (at + n > s.size()) throw std::runtime_error("a worker's message is cut short");
        std::string t = s.substr(at, n);
        at += n;
        return t;
    }
    Action action() {
        Action a;
        a.turn = raw<bool>(), a.shoot = raw<bool>(), a.wait = raw<std::int32_t>(), a.hold = raw<std::int32_t>();
        return a;
    }
    std::vector<Action> actions() {
        std::vector<Action> m(raw<std::uint32_t>());
        for (Action& a : m) a = action();
        return m;
    }
    std::vector<Vec2> points() {
        std::vector<Vec2> p(raw<std::uint32_t>());
        for (Vec2& v : p) v.x = raw<float>(), v.y = raw<float>();
        return p;
    }
    std::vector<int> ints() {
        std::vector<int> v(raw<std::uint32_t>());
        for (int& i : v) i = raw<std::int32_t>();
        return v;
    }
    LevelRef level() {
        LevelRef l;
        l.level = raw<std::int32_t>(), l.variant = raw<char>(), l.sceneHash = std::size_t(raw<std::uint64_t>());
        l.buildList = text(), l.pinned = text(), l.scene = text();
        return l;
    }
    Outcome outcome() {
        Outcome o;
        o.result = Result(raw<std::int32_t>()), o.frame = raw<std::int32_t>(), o.jumped = raw<bool>();
        engine::RabbitState& r = o.at;
        r.found = raw<bool>(), r.position.x = raw<float>(), r.position.y = raw<float>(), r.position.z = raw<float>();
        r.velocity.x = raw<float>(), r.velocity.y = raw<float>();
        r.facing = raw<float>(), r.grounded = raw<bool>(), r.dead = raw<bool>(), r.stars = raw<std::int32_t>();
        r.carrots = raw<std::int32_t>(), r.finished = raw<bool>(), r.groundId = raw<std::int32_t>(), r.ground = text();
        r.onPlatform = raw<bool>(), r.groundLeft = raw<float>(), r.groundRight = raw<float>();
        return o;
    }
};

}  // namespace

std::string tryRequest(const LevelRef& level, const std::vector<Action>& prefix, const Outcome* expected, const Action& next) {
    Writer w;
    w.raw('T'), w.level(level), w.actions(prefix), w.raw(expected != nullptr);
    if (expected) w.outcome(*expected);
    w.action(next);
    return w.s;
}

Try tryAnswer(const std::string& answer) {
    Reader r{answer};
    Try t;
    t.outcome = r.outcome();
    t.starsLeft = r.points();
    t.monsters = r.points();
    return t;
}

std::string stirsRequest(const LevelRef& level, const std::vector<Action>& prefix) {
    Writer w;
    w.raw('S'), w.level(level), w.actions(prefix);
    return w.s;
}

bool stirsAnswer(const std::string& answer) { return answer == "1"; }

std::string probeRequest(const LevelRef& level, const std::vector<Action>& actions, int k, int hold,
                         const std::vector<int>& hint) {
    Writer w;
    w.raw('P'), w.level(level), w.actions(actions), w.raw(std::int32_t(k)), w.raw(std::int32_t(hold)), w.ints(hint);
    return w.s;
}

ProbeResult probeAnswer(const std::string& answer) {
    Reader r{answer};
    ProbeResult p;
    p.on = r.raw<bool>();
    p.plays = r.raw<std::int32_t>();
    p.ways = r.ints();
    return p;
}

std::string answerRequest(const std::string& request, const std::filesystem::path& scratch) {
    Reader r{request};
    const char kind = r.raw<char>();
    const LevelRef level = r.level();
    const std::vector<Action> moves = r.actions();
    Writer w;
    if (kind == 'T') {
        Outcome expected;
        const bool hasExpected = r.raw<bool>();
        if (hasExpected) expected = r.outcome();
        const Action next = r.action();
        const Try t = tryMove(level, moves, hasExpected ? &expected : nullptr, next, scratch);
        w.outcome(t.outcome), w.points(t.starsLeft), w.points(t.monsters);
    } else if (kind == 'S') {
        return stirsWhileWaiting(level, moves, scratch) ? "1" : "0";
    } else if (kind == 'P') {
        const int k = r.raw<std::int32_t>(), hold = r.raw<std::int32_t>();
        const ProbeResult p = probeHold(level, moves, k, hold, r.ints(), scratch);
        w.raw(p.on), w.raw(std::int32_t(p.plays)), w.ints(p.ways);
    } else {
        throw std::runtime_error(std::string("a worker was asked for '") + kind + "'");
    }
    return w.s;
}

}  // namespace sh::solver
