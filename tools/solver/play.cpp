#include "play.h"

#include <cmath>

namespace sh::solver {

const char* resultName(Result r) {
    switch (r) {
        case Result::Landed: return "landed";
        case Result::Died: return "died";
        case Result::Finished: return "finished";
        case Result::Lost: return "lost";
        case Result::Stuck: return "stuck";
    }
    return "?";
}

namespace {

const char* kJump = "JumpControl";
const char* kTurn = "DirectionButton";
const char* kThrow = "AttackButton";

bool still(const engine::RabbitState& s) { return std::fabs(s.velocity.x) < 0.05f && std::fabs(s.velocity.y) < 0.05f; }

/// Runs frames while the rabbit lives and has not finished; false once either ended the move.
bool runAlive(LevelRun& run, int frames, Outcome& out) {
    for (int i = 0; i < frames; ++i) {
        run.frame();
        out.at = run.rabbit();
        out.frame = run.frameCount();
        // Dead and home in one frame is dead: the recording expects a live rabbit.
        if (out.at.dead) return out.result = Result::Died, false;
        if (out.at.finished) return out.result = Result::Finished, false;
    }
    return true;
}

/// Runs until the rabbit has stood for kSettleFrames frames after leaving the
/// ground (or at once if it never leaves it), or dies, finishes, is lost.
Outcome untilLanded(LevelRun& run, bool mustLeave) {
    Outcome out;
    bool left = !mustLeave;
    int standing = 0, motionless = 0;
    for (int i = 0; i < kFlightLimit; ++i) {
        run.frame();
        out.at = run.rabbit();
        out.frame = run.frameCount();
        if (!out.at.found) return out.result = Result::Lost, out;
        if (out.at.dead) return out.result = Result::Died, out;
        if (out.at.finished) return out.result = Result::Finished, out;
        if (!out.at.grounded) {
            left = true;
            standing = 0;
            motionless = still(out.at) ? motionless + 1 : 0;
            // Resting on something that is not ground: it can never jump again.
            if (motionless >= 60) return out.result = Result::Stuck, out;
            continue;
        }
        motionless = 0;
        // A jump too weak to leave the ground (a low ceiling) ends where it began.
        if (!left && i >= 30) left = true;
        if (left && ++standing >= kSettleFrames) return out.result = Result::Landed, out;
    }
    out.result = Result::Lost;
    return out;
}

}  // namespace

Outcome settle(LevelRun& run) { return untilLanded(run, false); }

Outcome perform(LevelRun& run, const Action& a) {
    Outcome out;
    out.at = run.rabbit();
    out.frame = run.frameCount();
    // A tap goes down in one frame and clicks in the next.
    if (a.turn) {
        run.tap(kTurn);
        if (!runAlive(run, 2, out)) return out;
    }
    if (a.shoot) {
        run.tap(kThrow);
        if (!runAlive(run, 2, out)) return out;
    }
    if (!runAlive(run, a.wait, out)) return out;
    if (a.hold == 0) {
        // A ride: it must still stand where the wait left it.
        out.result = out.at.grounded ? Result::Landed : Result::Lost;
        if (!out.at.grounded) return untilLanded(run, false);
        return out;
    }
    run.press(kJump);
    if (!runAlive(run, a.hold, out)) return out;
    run.release(kJump);
    Outcome o = untilLanded(run, true);
    o.jumped = true;
    return o;
}

Play replay(LevelRun& run, const std::vector<Action>& actions) {
    Play p;
    p.outcomes.push_back(settle(run));
    for (const Action& a : actions) {
        if (p.outcomes.back().result != Result::Landed) break;
        p.actions.push_back(a);
        p.outcomes.push_back(perform(run, a));
    }
    return p;
}

}  // namespace sh::solver
