#pragma once
// The rabbit's moves from landing to landing, and what became of each.
#include <string>
#include <vector>

#include "level_run.h"

namespace sh::solver {

/// One move from a standing rabbit: turn and throw first if asked, wait, then
/// hold the jump control for `hold` frames of 1/60 s and let go. A hold of 0
/// jumps not at all: the rabbit only waits (riding a platform).
struct Action {
    bool turn = false;
    bool shoot = false;
    int wait = 0;
    int hold = 16;
    bool operator==(const Action&) const = default;
};

enum class Result {
    Landed,    // stands on ground again, alive
    Died,      // touched a body tagged "enemy"
    Finished,  // reached the finish place
    Lost,      // neither landed nor died in 10 s: falls for ever
    Stuck,     // stands still, alive, but not on anything it can jump from
};
const char* resultName(Result r);

struct Outcome {
    Result result = Result::Landed;
    engine::RabbitState at;  // the rabbit when the move ended
    int frame = 0;           // frame count when the move ended
    bool jumped = false;     // the move got as far as letting go of the jump control
};

/// Frames a landing must hold before the next move starts.
inline constexpr int kSettleFrames = 3;
/// Frames without a landing, death or finish after which a move counts as lost.
inline constexpr int kFlightLimit = 600;

/// Lets the rabbit come to rest on its start ground.
Outcome settle(LevelRun& run);
/// Performs one move and runs until it has an outcome.
Outcome perform(LevelRun& run, const Action& a);

/// A play-through: the moves and, once played, their outcomes.
struct Play {
    std::vector<Action> actions;
    std::vector<Outcome> outcomes;  // outcomes[i] after actions[i]
};

/// Plays `actions` on a fresh run of the level; stops at the first move that
/// does not land. Returns the outcome of the start and of every move played.
Play replay(LevelRun& run, const std::vector<Action>& actions);

}  // namespace sh::solver
