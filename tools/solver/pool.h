#pragma once
// Every core at work: a batch of independent tries, one engine per try, each
// worker with a scratch folder of its own.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "workers.h"

namespace sh::solver {

/// Where tries keep their preference stores: memory-backed /dev/shm when there
/// is one (a store syncs on every write), else the temporary folder.
std::filesystem::path scratchRoot();

/// Which plays the workers take first when several phases of a solve run at
/// once: the windows' next holds (their sides grow one hold at a time, the
/// longest part of a solve), the plain finish's search (its play-through
/// starts the windows), the three-star search, then holds probed ahead.
inline constexpr int kPriorityWindows = 3, kPriorityWin = 2, kPriorityStars = 1, kPriorityAhead = 0;

class Pool {
public:
    /// threads 0: one per core.
    Pool(unsigned threads, std::filesystem::path scratch);
    ~Pool();
    unsigned size() const { return threads_; }
    /// Runs work(i, scratch folder) for i in [0, n), spread over threads (the
    /// caller's among them); several threads may call it at once;
    /// the first exception thrown is rethrown here once all have stopped.
    void run(int n, const std::function<void(int, const std::filesystem::path&)>& work);
    /// One worker process per thread, started on first use (with no other
    /// thread running), answering the search's and the windows' requests.
    Workers& processes();
    /// Plays the requests on the worker processes and counts them as tries.
    std::vector<std::string> ask(const std::vector<std::string>& requests, int priority = kPriorityWin);
    /// Tries run so far.
    long long tries() const { return tries_; }

private:
    unsigned threads_;
    std::filesystem::path scratch_;
    std::atomic<long long> tries_{0};
    std::atomic<long> runs_{0};
    std::unique_ptr<Workers> workers_;
};

}  // namespace sh::solver
