/*
 * Carries plays to worker processes and their results back as byte strings. A request opens with a
 * letter for its kind, then the level and the moves, then whatever that kind adds; answerRequest()
 * reads it, runs the play and packs the result for the matching answer function. Fields are read
 * in the order they were written, so a change on one side needs the same change on the other.
 */
#include "remote.h"

#include <cstdint>
#include <stdexcept>

#include "checkpoints.h"
#include "parked_tries.h"
#include "wire.h"

namespace sh::solver {

using wire::Reader;
using wire::Writer;

std::string tryRequest(const LevelRef& level, const std::vector<Action>& prefix, const Outcome* expected, const Action& next) {
    Writer w;
    // The flag tells the reader whether an outcome follows, as `expected` may be null.
    w.raw('T'), w.level(level), w.actions(prefix), w.raw(expected != nullptr);
    if (expected) w.outcome(*expected);
    w.action(next);
    return w.s;
}

Try tryAnswer(const std::string& answer) {
    Reader r{answer};
    return r.tried();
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
    // The casts fix the width to what answerRequest() reads back.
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
    // All three kinds carry the level and moves, so these are read before the kind is looked at.
    const LevelRef level = r.level();
    const std::vector<Action> moves = r.actions();
    Writer w;
    if (kind == 'T') {
        Outcome expected;
        const bool hasExpected = r.raw<bool>();
        if (hasExpected) expected = r.outcome();
        const Action next = r.action();
        // Null leaves out the comparison with the frame first seen.
        const Outcome* e = hasExpected ? &expected : nullptr;
        const Try t = inWorker() ? tryFromParked(level, moves, e, next, scratch) : tryMove(level, moves, e, next, scratch);
        w.tried(t);
    } else if (kind == 'S') {
        // This answer is plain text, matched by stirsAnswer(), and bypasses the Writer.
        return stirsWhileWaiting(level, moves, scratch) ? "1" : "0";
    } else if (kind == 'P') {
        const int k = r.raw<std::int32_t>(), hold = r.raw<std::int32_t>();
        // k and hold are read beforehand because the order in which arguments are evaluated is not
        // fixed.
        const ProbeResult p = probeHold(level, moves, k, hold, r.ints(), scratch);
        w.raw(p.on), w.raw(std::int32_t(p.plays)), w.ints(p.ways);
    } else {
        throw std::runtime_error(std::string("a worker was asked for '") + kind + "'");
    }
    return w.s;
}

}  // namespace sh::solver
