/*
 * Runs a few threads that take levels off a shared counter until none is left or one throws,
 * bringing their console lines, failure count and first exception together under one mutex.
 */
#include "solve_many.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <sstream>
#include <thread>

namespace sh::solver {

int solveLevels(const std::vector<LevelRef>& levels, const SolveOptions& o, Pool& pool, std::ostream& log,
                bool windowsOnly, unsigned atOnce) {
    // The workers fork before any thread here plays (see Workers).
    pool.processes();
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex m;
    std::exception_ptr failure;
    int failed = 0;
    auto solver = [&] {
        // The stop flag is looked at before an index is taken; fetch_add gives each index to one
        // thread only, and counting past the end just ends the loop.
        for (std::size_t i; !stop && (i = next.fetch_add(1)) < levels.size();) {
            try {
                std::ostringstream lines;
                const SolveSummary s = windowsOnly ? remeasureWindows(levels[i], o, pool, lines)
                                                   : solveLevel(levels[i], o, pool, lines);
                std::lock_guard lock(m);
                log << lines.str() << s.problems << std::flush;
                failed += s.win && s.stars ? 0 : 1;
            } catch (...) {
                std::lock_guard lock(m);
                if (!failure) failure = std::current_exception();
                stop = true;
            }
        }
    };
    // An atOnce of 0 counts as 1, and 5 for two levels starts two threads.
    const std::size_t k = std::min<std::size_t>(std::max(atOnce, 1u), levels.size());
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < k; ++t) threads.emplace_back(solver);
    for (auto& t : threads) t.join();
    if (failure) std::rethrow_exception(failure);
    return failed;
}

}  // namespace sh::solver
