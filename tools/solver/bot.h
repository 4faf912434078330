#pragma once
// The random bot and its check: wherever the bot's rabbit stands alive, a
// continuation played from that very state reaches the finish or a death.
#include <cstdint>
#include <string>
#include <vector>

#include "search.h"

namespace sh::solver {

struct BotOptions {
    std::uint32_t seed = 1;
    int moves = 12;  // random moves per level at most
    int witnessExpansions = 60;  // landings the witness search may expand beyond the first
};

struct BotReport {
    bool ok = true;
    int landings = 0;          // standing places checked
    std::vector<std::string> problems;  // one line each, with the moves that lead there
};

BotReport botCheck(const LevelRef& level, const BotOptions& options, Pool& pool);

/// The moves as a short text: "T S w30 h40" (turn, throw, wait, hold) per move.
std::string describeMoves(const std::vector<Action>& moves);

}  // namespace sh::solver
