#include "bot.h"

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace sh::solver {

namespace {

/// A small generator fully defined here, so a seed plays the same everywhere.
struct Rng {
    std::uint64_t s;
    explicit Rng(std::uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return std::uint32_t(s >> 16);
    }
    int below(int n) { return int(next() % std::uint32_t(n)); }
};

/// Moves that most often end a life or a level quickly: toward the nearest
/// hazard or the finish first, strong to weak, then the other way.
std::vector<Action> witnessMoves(const engine::RabbitState& s, const engine::LevelLayout& layout) {
    float target = layout.finish.x;
    float best = std::fabs(layout.finish.x - s.position.x);
    for (Vec2 e : layout.enemies)
        if (std::fabs(e.x - s.position.x) < best) best = std::fabs(e.x - s.position.x), target = e.x;
    const bool faceRight = target >= s.position.x;
    const bool turnFirst = (s.facing > 0) != faceRight;
    std::vector<Action> out;
    for (int side = 0; side < 2; ++side)
        for (int h = 80; h >= 16; h -= 8) out.push_back({side == 0 ? turnFirst : !turnFirst, false, 0, h});
    return out;
}

}  // namespace

std::string describeMoves(const std::vector<Action>& moves) {
    std::string out;
    for (const Action& a : moves) {
        if (!out.empty()) out += ", ";
        if (a.turn) out += "turn ";
        if (a.shoot) out += "throw ";
        if (a.wait) out += "wait " + std::to_string(a.wait) + " ";
        out += "hold " + std::to_string(a.hold);
    }
    return out.empty() ? "(the start)" : out;
}

BotReport botCheck(const LevelRef& asked, const BotOptions& opt, Pool& pool) {
    BotReport rep;
    LevelRef level = asked;
    const std::filesystem::path pinned = scratchRoot() / ("springhare-bot-" + std::to_string(::getpid()));
    pin(level, pinned);
    struct Unpin {
        std::filesystem::path dir;
        ~Unpin() { std::error_code ec; std::filesystem::remove_all(dir, ec); }
    } unpin{pinned};
    // The bot's own play, one move at a time from the start.
    Rng rng(opt.seed * 1000003u + std::uint32_t(level.index()));
    std::vector<Action> moves;
    Play play;
    engine::LevelLayout layout;
    pool.run(1, [&](int, const std::filesystem::path& dir) {
        LevelRun run(level.index(), level.variant, dir, level.runList());
        play.outcomes.push_back(settle(run));
        layout = engine::readLayout(run.rt());
        while (int(moves.size()) < opt.moves && play.outcomes.back().result == Result::Landed) {
            const engine::RabbitState s = play.outcomes.back().at;
            Action a;
            a.turn = rng.below(100) < 30;
            a.shoot = s.carrots > 0 && rng.below(100) < 25;
            a.wait = rng.below(4) == 0 ? rng.below(90) : 0;
            a.hold = 1 + rng.below(100);
            moves.push_back(a);
            play.outcomes.push_back(perform(run, a));
        }
    });
    auto where = [&](std::size_t n) {
        return "after " + describeMoves(std::vector<Action>(moves.begin(), moves.begin() + long(n)));
    };
    const Result last = play.outcomes.back().result;
    if (last == Result::Lost || last == Result::Stuck) {
        rep.ok = false;
        const Vec3 p = play.outcomes.back().at.position;
        rep.problems.push_back(level.name() + ": the rabbit is " + resultName(last) + " at (" + std::to_string(p.x) + ", " +
                               std::to_string(p.y) + ") " + where(moves.size()));
    }

    // Every standing place needs a witness: moves from that very state that end
    // in a death or at the finish. The bot's own later moves are one for every
    // landing before a death or the finish; a play that ends alive needs one
    // more witness, from its last landing, which then serves every landing before.
    for (const Outcome& o : play.outcomes) rep.landings += o.result == Result::Landed;
    if (last != Result::Landed) return rep;
    const Outcome& here = play.outcomes.back();
    bool found = false;
    const std::vector<Action> first = witnessMoves(here.at, layout);
    // In batches of the pool's size, stopping at the first batch with a witness.
    for (std::size_t b = 0; b < first.size() && !found; b += pool.size()) {
        const std::size_t n = std::min<std::size_t>(pool.size(), first.size() - b);
        std::vector<Result> got(n);
        pool.run(int(n), [&](int j, const std::filesystem::path& dir) {
            got[j] = tryMove(level, moves, &here, first[b + j], dir).outcome.result;
        });
        for (Result r : got) found |= r == Result::Died || r == Result::Finished;
    }
    std::string why;
    if (!found) {
        SearchOptions so;
        so.acceptDeath = true;
        so.maxExpansions = opt.witnessExpansions;
        const SearchResult w = search(level, so, pool, moves);
        found = w.solved;
        why = w.why;
    }
    if (!found) {
        rep.ok = false;
        const Vec3 p = here.at.position;
        rep.problems.push_back(level.name() + ": from the rabbit standing at (" + std::to_string(p.x) + ", " +
                               std::to_string(p.y) + ") " + where(moves.size()) +
                               ", no move found leads to the finish or a death (" + why + ")");
    }
    return rep;
}

}  // namespace sh::solver
