/*
 * Writer appends values to one growing string and Reader takes them back off the front, moving a
 * cursor as it goes. The bytes carry no tags or field names, so the two structs must agree on
 * order and width: a field added, moved or retyped in one has to change the same way in the other.
 * Strings and vectors go as a 32-bit count followed by their contents. Larger records are built
 * from the smaller methods.
 */
#pragma once
// Plain bytes for what goes between the solver's processes: moves, outcomes,
// levels. Both ends are this program, built once, so values go as they lie in memory.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "search.h"

namespace sh::solver::wire {

struct Writer {
    std::string s;
    template <class T>
    void raw(T v) {
        // The width comes from the argument's type, which is why plain ints are cast to fixed
        // widths first. T must be trivially copyable, since its bytes are all that travels.
        s.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void text(const std::string& t) { raw(std::uint32_t(t.size())), s += t; }
    // The comma operator runs left to right, which fixes the byte order. With one-byte bools an
    // action takes 1 + 1 + 4 + 4 = 10 bytes, unpadded.
    void action(const Action& a) { raw(a.turn), raw(a.shoot), raw(std::int32_t(a.wait)), raw(std::int32_t(a.hold)); }
    void actions(const std::vector<Action>& m) {
        raw(std::uint32_t(m.size()));
        for (const Action& a : m) action(a);
    }
    void points(const std::vector<Vec2>& p) {
        raw(std::uint32_t(p.size()));
        for (Vec2 v : p) raw(v.x), raw(v.y);
    }
    // The list {7, -2} becomes 12 bytes: the count 2, then two four-byte values. An empty list is
    // just its zero count.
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
    void tried(const Try& t) { outcome(t.outcome), points(t.starsLeft), points(t.monsters); }
};

// Keeps a reference, so the string must outlive the reader. Reads continue from `at`, so several
// values can be taken from one message.
struct Reader {
    const std::string& s;
    std::size_t at = 0;
    template <class T>
    T raw() {
        // Copied out with memcpy because `at` may not be aligned for T: after two bools a 32-bit
        // value starts at offset 2.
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
        // Result travels as a 32-bit number and is cast back without a range check.
        o.result = Result(raw<std::int32_t>()), o.frame = raw<std::int32_t>(), o.jumped = raw<bool>();
        engine::RabbitState& r = o.at;
        r.found = raw<bool>(), r.position.x = raw<float>(), r.position.y = raw<float>(), r.position.z = raw<float>();
        r.velocity.x = raw<float>(), r.velocity.y = raw<float>();
        r.facing = raw<float>(), r.grounded = raw<bool>(), r.dead = raw<bool>(), r.stars = raw<std::int32_t>();
        r.carrots = raw<std::int32_t>(), r.finished = raw<bool>(), r.groundId = raw<std::int32_t>(), r.ground = text();
        r.onPlatform = raw<bool>(), r.groundLeft = raw<float>(), r.groundRight = raw<float>();
        return o;
    }
    Try tried() {
        Try t;
        t.outcome = outcome();
        t.starsLeft = points();
        t.monsters = points();
        return t;
    }
};

}  // namespace sh::solver::wire
