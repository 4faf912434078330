#pragma once
// Worker processes, one a core, each answering requests with an engine of its
// own. Processes, not threads: the physics library counts its distance and
// time-of-impact calls in process-wide globals, and threads writing those on
// every call slow each other's plays down by half or more.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sh::solver {

class Workers {
public:
    /// What a worker does with one request; runs in the worker process, with
    /// a scratch folder of its own. An exception it throws is the answer's failure.
    using Handler = std::function<std::string(const std::string& request, const std::filesystem::path& scratch)>;

    /// Forks `n` workers now. The calling process must have no other threads
    /// running (a fork copies only the caller's).
    Workers(unsigned n, const std::filesystem::path& scratch, Handler handler);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    unsigned size() const { return unsigned(workers_.size()); }
    /// Workers without a request.
    unsigned idle() const;
    /// Gives `request` to an idle worker; `tag` comes back with its answer.
    void send(const std::string& request, long tag);

    struct Answer {
        long tag = 0;
        bool ok = true;    // false: the handler threw, `text` says what
        std::string text;
    };
    /// Waits for the next answer of a request in play. Throws when a worker
    /// stopped without answering.
    Answer receive();
    /// Requests in play.
    int inPlay() const { return inPlay_; }

    /// Answers every request, in order; throws the first failure once all are in.
    std::vector<std::string> map(const std::vector<std::string>& requests);

private:
    struct Worker {
        int pid = -1;
        int fd = -1;
        bool busy = false;
        long tag = 0;
    };
    std::vector<Worker> workers_;
    int inPlay_ = 0;
};

}  // namespace sh::solver
