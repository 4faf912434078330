#pragma once
// Worker processes, one a core, each answering requests with an engine of its
// own. Processes, not threads: the physics library counts its distance and
// time-of-impact calls in process-wide globals, and threads writing those on
// every call slow each other's plays down by half or more. A worker may park
// copies of itself at landings of a play (checkpoints.h says how they live and die).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sh::solver {

class Workers {
public:
    /// What a worker does with one request; runs in the worker process, with
    /// a scratch folder of its own. An exception it throws is the answer's failure.
    using Handler = std::function<std::string(const std::string& request, const std::filesystem::path& scratch)>;

    struct Answer {
        bool ok = true;  // false: the handler threw or the worker stopped; `text` says what
        std::string text;
    };
    /// Runs on the workers' own thread when an answer is in: it must only
    /// note the answer (and wake whoever waits for it), never block or throw.
    using Done = std::function<void(Answer&&)>;

    /// Forks `n` workers now, then starts the thread that talks to them. No
    /// other thread of the caller may be playing then (a fork copies only the
    /// calling thread, and none of the locks another holds).
    Workers(unsigned n, const std::filesystem::path& scratch, Handler handler);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    unsigned size() const { return unsigned(workers_.size()); }

    /// Queues a request; of those queued, the highest `priority` goes to the
    /// next worker that frees up (the earliest among equals). Any thread may call it.
    void submit(std::string request, int priority, Done done);
    /// Workers that would have nothing to do: idle ones less the requests queued.
    int spare();
    /// Seconds the workers have spent on requests so far, all added up.
    double busySeconds();

    /// Answers every request, in order, queued at `priority`; throws the first
    /// failure once all are in.
    std::vector<std::string> map(const std::vector<std::string>& requests, int priority = 0);

private:
    struct Worker {
        int pid = -1;
        int fd = -1;
        bool busy = false, dead = false;
        Done done;
        std::chrono::steady_clock::time_point since;  // when it was given its request
    };
    struct Queued {
        std::string request;
        int priority;
        long order;
        Done done;
    };
    void loop();

    std::vector<Worker> workers_;
    std::deque<Queued> queue_;
    long order_ = 0;
    std::mutex m_;
    int wake_ = -1;      // an eventfd: a request queued, or time to stop
    int lifeline_ = -1;  // held only here: the workers and their checkpoints exit when it closes
    bool stop_ = false;
    double busy_ = 0;
    std::thread io_;
};

}  // namespace sh::solver
