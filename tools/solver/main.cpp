// springhare-solve: finds a winning and a three-star play-through of each
// level, records them as scenarios, and measures how much each jump forgives.
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "bot.h"
#include "engine/load_error.h"
#include "solve_many.h"

// The physics library times each step of every world with gettimeofday for a
// profile that nothing here reads, some hundred calls a frame: a sixth of a
// play's time on this machine. In the solver alone that clock stands still: it
// times itself on the steady clock, and nothing in it waits with a time-out
// (the C++ library's timed futex waits would read this clock).
extern "C" int gettimeofday(struct timeval* __restrict tv, void* __restrict) noexcept {
    // Two calls read the same moment, so an interval timed between them comes out as zero.
    tv->tv_sec = 0;
    tv->tv_usec = 0;
    return 0;
}

namespace {

using namespace sh::solver;

// Hands `code` back so that a caller can print and leave in one statement: bad arguments go to the
// error stream with 2, --help to standard output with 0.
int usage(std::ostream& out, int code) {
    out << "usage: springhare-solve --level N [--variant a|b|c] [options]   solve level N (its variants at once)\n"
           "       springhare-solve --all [options]                          solve all ninety\n"
           "       springhare-solve --levels 7,12b,15 [options]              solve those (a number: its three variants)\n"
           "       springhare-solve --bot (--all | --level N [--variant V]) [--seed S] [--moves M] [--witness W]\n"
           "       springhare-solve --windows (--all | --level N | --levels L) [--jobs J] [--out DIR]\n"
           "                                measure the winning play-through's windows again (its report, in --out), no search\n"
           "options: --jobs J (worker processes; default one per core), --budget N (landings tried, default 600),\n"
           "         --out DIR (default content/levels/recordings), --build-list FILE (default content/build.json)\n"
           "Exit status: 0 all found, 1 a level without its play-throughs (or a bot problem), 2 bad usage or content.\n";
    return code;
}

// The number must reach the end of the string: strtol stops at the x of "12x", so `*end` is not
// the terminator and the text is refused. An empty string needs its own test, since there `end`
// already points at the terminator. `out` is left alone on failure.
bool number(const std::string& s, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end) return false;
    out = int(v);
    return true;
}

/// "7,12b,15": level 7's three variants, 12 (b), level 15's three.
bool parseLevels(const std::string& list, std::vector<std::pair<int, char>>& out) {
    std::size_t at = 0;
    // The bound is inclusive so that a trailing comma still yields an empty last item, which
    // number() refuses: "7," has size 2 and `at` becomes 2. Where no comma follows, the string's
    // end stands in for it, and `at` then passes the size and ends the loop.
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        std::string item = list.substr(at, comma - at);
        std::string variants = "abc";
        // "12b" leaves the item "12" with the variant "b"; a lone "b" leaves nothing and fails as
        // a number.
        if (!item.empty() && (item.back() == 'a' || item.back() == 'b' || item.back() == 'c'))
            variants = item.substr(item.size() - 1), item.pop_back();
        int n = 0;
        if (!number(item, n) || n < 1 || n > 30) return false;
        for (char v : variants) out.push_back({n, v});
        at = comma + 1;
    }
    return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
    // Zero marks what was not given: a level of 0 cannot come from the option, which refuses it,
    // and 0 jobs lets the pool take one worker per core.
    int level = 0, jobs = 0, budget = 600, seed = 1, moves = 12, witness = 60;
    std::string variants = "abc";
    bool all = false, bot = false, windowsOnly = false;
    std::vector<std::pair<int, char>> listed;
    std::filesystem::path buildList;
    SolveOptions so;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps `i` onto the option's value, so that the loop does not take it for an option of
        // its own; false if the value is missing or no number.
        auto value = [&](int& out) {
            return i + 1 < args.size() && number(args[++i], out);
        };
        if (a == "--level") { if (!value(level) || level < 1 || level > 30) return usage(std::cerr, 2); }
        else if (a == "--variant") {
            if (i + 1 >= args.size()) return usage(std::cerr, 2);
            variants = args[++i];
            if (variants != "a" && variants != "b" && variants != "c") return usage(std::cerr, 2);
        }
        else if (a == "--all") all = true;
        else if (a == "--levels") {
            if (i + 1 >= args.size() || !parseLevels(args[++i], listed)) return usage(std::cerr, 2);
        }
        else if (a == "--bot") bot = true;
        else if (a == "--windows") windowsOnly = true;
        else if (a == "--jobs") { if (!value(jobs) || jobs < 0) return usage(std::cerr, 2); }
        else if (a == "--budget") { if (!value(budget) || budget < 1) return usage(std::cerr, 2); }
        else if (a == "--seed") { if (!value(seed)) return usage(std::cerr, 2); }
        else if (a == "--moves") { if (!value(moves) || moves < 1) return usage(std::cerr, 2); }
        else if (a == "--witness") { if (!value(witness) || witness < 1) return usage(std::cerr, 2); }
        else if (a == "--build-list") { if (i + 1 >= args.size()) return usage(std::cerr, 2); buildList = args[++i]; }
        else if (a == "--out") { if (i + 1 >= args.size()) return usage(std::cerr, 2); so.outDir = args[++i]; }
        else if (a == "--help" || a == "-h") return usage(std::cout, 0);
        else return usage(std::cerr, 2);
    }
    // Just one way of naming levels is accepted: --all with --level 3 adds up to 2, none of them
    // to 0, and both end in the usage text.
    if (int(all) + int(level != 0) + int(!listed.empty()) != 1) return usage(std::cerr, 2);
    so.maxExpansions = budget;

    // Built only once the arguments are all read, so --build-list counts wherever it stands.
    // Entries from --levels carry their own variants, and --variant has no effect on them.
    std::vector<LevelRef> levels;
    if (!listed.empty()) {
        for (auto [n, v] : listed) levels.push_back({n, v, buildList});
    } else {
        // --all alone gives 30 levels times three variants, 90 entries; --level 7 --variant b
        // gives one.
        for (int n = all ? 1 : level; n <= (all ? 30 : level); ++n)
            for (char v : variants) levels.push_back({n, v, buildList});
    }

    // The process id keeps solvers running at once out of each other's scratch folders. The pool
    // stands outside the try block because the summary reads its counts, and its destructor clears
    // the folder on the returns below.
    Pool pool(unsigned(jobs), scratchRoot() / ("springhare-solve-pool-" + std::to_string(::getpid())));
    int failed = 0;
    const auto t0 = std::chrono::steady_clock::now();
    try {
        if (!bot) {
            failed = solveLevels(levels, so, pool, std::cout, windowsOnly);
        } else {
            for (const LevelRef& l : levels) {
                BotOptions bo;
                bo.seed = std::uint32_t(seed);
                bo.moves = moves;
                bo.witnessExpansions = witness;
                const BotReport r = botCheck(l, bo, pool);
                std::cout << l.name() << ": bot " << (r.ok ? "ok" : "PROBLEM") << ", " << r.landings << " landings checked\n";
                for (const auto& p : r.problems) std::cout << "  " << p << "\n";
                // Adds one per level, however many problems its report lists.
                failed += r.ok ? 0 : 1;
            }
        }
    } catch (const sh::engine::LoadError& e) {
        std::cerr << "springhare-solve: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "springhare-solve: " << e.what() << "\n";
        return 2;
    }
    std::cout << levels.size() << (bot ? " levels checked by the bot, " : " levels tried, ") << failed << " with problems, "
              << pool.tries() << " tries on " << pool.size() << " threads in "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0).count() << " s\n";
    // The count itself is not the status: two failed levels would otherwise read as bad usage.
    return failed ? 1 : 0;
}
