/*
 * Forks worker processes joined to the parent by socket pairs, and runs one parent thread that
 * deals queued requests out to them and gathers the answers. A request enters through submit,
 * waits in the queue until loop writes it to an idle worker, is answered in serve, and comes back
 * to loop, which calls its callback. map wraps this into a blocking call. The mutex guards the
 * queue and the stop flag, and an eventfd wakes the thread when either changes.
 */
#include "workers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "checkpoints.h"
#include "frames.h"

namespace sh::solver {

namespace {

// The first byte of an answer is its sign, '+' for a result and '-' for an error text, so even an
// empty result gives a frame of one byte. The loop ends when no further request can be read, as
// after the parent closes its end.
[[noreturn]] void serve(int fd, int lifeline, const std::filesystem::path& dir, const Workers::Handler& handler) {
    becomeWorker(lifeline);
    std::string request;
    while (readFrame(fd, request)) {
        std::string answer = "+";
        try {
            answer += handler(request, dir);
        } catch (const std::exception& e) {
            answer = std::string("-") + e.what();
        } catch (...) {
            answer = "-a worker failed";
        }
        if (!writeFrame(fd, answer)) break;
    }
    // Not exit(): the parent's buffered output and its objects are its own.
    leaveWorker();
}

}  // namespace

Workers::Workers(unsigned n, const std::filesystem::path& scratch, Handler handler) {
    int life[2];
    if (::pipe2(life, O_CLOEXEC) != 0) throw std::runtime_error(std::string("cannot start the workers: ") + std::strerror(errno));
    // The parent keeps the write end open without writing to it; its closing is the signal.
    lifeline_ = life[1];
    const int lifeRead = life[0];
    for (unsigned w = 0; w < n; ++w) {
        const auto dir = scratch / ("p" + std::to_string(w));
        std::filesystem::create_directories(dir);
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            throw std::runtime_error(std::string("cannot start a worker: ") + std::strerror(errno));
        const int pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]), ::close(fds[1]);
            throw std::runtime_error(std::string("cannot start a worker: ") + std::strerror(errno));
        }
        if (pid == 0) {
            // Every other descriptor stays with the parent (the other workers'
            // ends above all, or a worker would never see its own closed), the
            // lifeline's read end aside.
            closeAllBut(fds[1], lifeRead);
            serve(fds[1], lifeRead, dir, handler);
        }
        ::close(fds[1]);
        Worker wk;
        wk.pid = pid, wk.fd = fds[0];
        workers_.push_back(std::move(wk));
    }
    ::close(lifeRead);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (wake_ < 0) throw std::runtime_error(std::string("cannot start the workers' thread: ") + std::strerror(errno));
    // Started last: the thread uses workers_ and wake_ without waiting for them, and starting it
    // after the forks keeps it out of the children.
    io_ = std::thread([this] { loop(); });
}

Workers::~Workers() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    // The thread must be gone before the sockets close, as it polls and reads them. It leaves
    // without calling the callbacks of requests still queued or running, so callers should have
    // their answers in before this.
    if (io_.joinable()) io_.join();
    for (Worker& w : workers_) ::close(w.fd);
    for (Worker& w : workers_) {
        int status = 0;
        // A signal may interrupt the wait, so it is retried. A worker already reaped in loop gives
        // ECHILD instead, which ends the retries.
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(wake_);
    ::close(lifeline_);
}

void Workers::submit(std::string request, int priority, Done done) {
    {
        std::lock_guard lock(m_);
        queue_.push_back({std::move(request), priority, order_++, std::move(done)});
    }
    const std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
}

int Workers::spare() {
    std::lock_guard lock(m_);
    int idle = 0;
    for (const Worker& w : workers_) idle += !w.busy && !w.dead;
    // Negative when more is queued than idle workers can take: 2 idle and 5 queued give -3.
    return idle - int(queue_.size());
}

double Workers::busySeconds() {
    std::lock_guard lock(m_);
    // A request's time is added when its answer arrives, so those still running are not counted.
    return busy_;
}

void Workers::loop() {
    std::vector<pollfd> fds;
    std::vector<Worker*> who;
    for (;;) {
        // Callbacks are gathered here and called after the lock is released, since one that calls
        // submit or spare would otherwise deadlock on m_.
        std::vector<std::pair<Done, Answer>> failed;
        {
            std::lock_guard lock(m_);
            if (stop_) return;
            // Hand out the queued requests, the highest priority first.
            for (Worker& w : workers_) {
                if (w.busy || w.dead || queue_.empty()) continue;
                auto best = queue_.begin();
                for (auto it = queue_.begin(); it != queue_.end(); ++it)
                    if (it->priority > best->priority) best = it;
                // The strict comparison keeps the earliest of equals, because requests join at the
                // back: priorities 1, 5, 5 pick the second entry.
                Queued q = std::move(*best);
                queue_.erase(best);
                if (!writeFrame(w.fd, q.request)) {
                    w.dead = true;
                    failed.push_back({std::move(q.done), {false, "a worker process stopped before it was asked"}});
                    continue;
                }
                w.busy = true;
                w.done = std::move(q.done);
                w.since = std::chrono::steady_clock::now();
            }
            // With no worker left nothing would ever answer, so the whole queue fails at once.
            // This also covers a pool of zero workers and requests submitted later.
            if (std::all_of(workers_.begin(), workers_.end(), [](const Worker& w) { return w.dead; })) {
                for (Queued& q : queue_) failed.push_back({std::move(q.done), {false, "every worker process stopped"}});
                queue_.clear();
            }
            fds.assign(1, {wake_, POLLIN, 0});
            who.assign(1, nullptr);
            // who runs parallel to fds, with a null for the eventfd at index 0. The pointers stay
            // valid because workers_ does not change once the thread runs.
            for (Worker& w : workers_)
                if (w.busy) fds.push_back({w.fd, POLLIN, 0}), who.push_back(&w);
        }
        for (auto& [done, a] : failed) done(std::move(a));
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            std::fprintf(stderr, "springhare-solve: waiting for the workers: %s\n", std::strerror(errno));
            std::abort();
        }
        if (fds[0].revents) {
            // Reading resets the counter, so several submits may collapse into one wake. Nothing
            // is lost, because the next pass looks at the whole queue.
            std::uint64_t count;
            (void)!::read(wake_, &count, sizeof count);
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            Worker& w = *who[i];
            std::string frame;
            Answer a;
            if (!readFrame(w.fd, frame) || frame.empty()) {
                // WNOHANG keeps this from blocking on a process that has not exited yet. status
                // then stays 0 and the message names no signal.
                int status = 0;
                ::waitpid(w.pid, &status, WNOHANG);
                a = {false, "a worker process stopped without answering" +
                                (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")" : std::string())};
                w.dead = true;
            } else {
                a = {frame[0] == '+', frame.substr(1)};
            }
            Done done;
            {
                std::lock_guard lock(m_);
                // Cleared before the callback runs, so a spare() called from it already counts
                // this worker as idle.
                w.busy = false;
                done = std::move(w.done);
                busy_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - w.since).count();
            }
            done(std::move(a));
        }
    }
}

// Must not be called from a callback: that runs on the thread which delivers the answers, and the
// wait would never end.
std::vector<std::string> Workers::map(const std::vector<std::string>& requests, int priority) {
    std::vector<std::string> out(requests.size());
    std::string failure;
    std::size_t left = requests.size();
    std::mutex m;
    std::condition_variable allIn;
    for (std::size_t i = 0; i < requests.size(); ++i)
        submit(requests[i], priority, [&, i](Answer&& a) {
            std::lock_guard lock(m);
            if (!a.ok && failure.empty()) failure = a.text;
            out[i] = std::move(a.text);
            // Notified with the lock held, so the waiter cannot return and destroy the condition
            // variable during the call.
            if (--left == 0) allIn.notify_all();
        });
    std::unique_lock lock(m);
    // Waits for all answers even after a failure, since the callbacks refer to locals of this
    // call. The error thrown is the first to arrive, not the one with the lowest index. An empty
    // list returns at once.
    allIn.wait(lock, [&] { return left == 0; });
    if (!failure.empty()) throw std::runtime_error(failure);
    return out;
}

}  // namespace sh::solver
