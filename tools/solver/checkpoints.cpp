#include "checkpoints.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "frames.h"
#include "wire.h"

namespace sh::solver {

namespace {

int lifeline = -1;
int worker = -1;  // the worker's process id

std::string errnoText() { return std::strerror(errno); }

/// Reaps the children that have exited. Waited for, not ignored: a child's
/// processor time then counts in its parent's, and so in the solver's.
void reapExited() {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace

void closeAllBut(int a, int b) {
    if (a > b) std::swap(a, b);
    unsigned from = 3;
    for (int keep : {a, b}) {
        if (keep < int(from)) continue;
        if (unsigned(keep) > from) ::close_range(from, unsigned(keep) - 1, 0);
        from = unsigned(keep) + 1;
    }
    ::close_range(from, ~0u, 0);
}

namespace {

/// Waits until `fd` has something to read; exits the process once the
/// lifeline hangs up (the solver is gone).
void waitFor(int fd) {
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {lifeline, POLLIN, 0}};
        const int n = ::poll(p, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || p[1].revents) leaveWorker();
        if (p[0].revents) return;
    }
}

std::string outcomeText(const Outcome& o, int frame) {
    wire::Writer w;
    w.raw('+'), w.outcome(o), w.raw(std::int32_t(frame));
    return w.s;
}

/// A copy of this process for a request 'F': a new socket pair, the copy
/// keeps one end, the other goes back to the worker over `fd`. Returns the
/// socket the calling process serves from now on (the copy's is the new end).
int copyProcess(int fd) {
    int pair[2];
    char status = '-';
    int child = -1;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0) {
        child = ::fork();
        if (child == 0) {
            ::close(fd), ::close(pair[0]);
            return pair[1];
        }
        ::close(pair[1]);
        if (child > 0) status = '+';
        else ::close(pair[0]);
    }
    char reply[1 + sizeof child];
    reply[0] = status;
    std::memcpy(reply + 1, &child, sizeof child);
    msghdr msg{};
    iovec iov{reply, sizeof reply};
    msg.msg_iov = &iov, msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (status == '+') {
        msg.msg_control = control, msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET, c->cmsg_type = SCM_RIGHTS, c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &pair[0], sizeof(int));
    }
    while (::sendmsg(fd, &msg, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
    if (status == '+') ::close(pair[0]);
    return fd;
}

/// The parked process: answers its worker's requests until its socket closes.
[[noreturn]] void park(int fd, LevelRun& run) {
    std::string request;
    for (;;) {
        reapExited();
        waitFor(fd);
        if (!readFrame(fd, request) || request.empty()) ::_exit(0);
        if (request[0] == 'F') {
            fd = copyProcess(fd);
            continue;
        }
        std::string answer;
        try {
            wire::Reader r{request};
            if (r.raw<char>() == 'P') {
                const Outcome o = perform(run, r.action());  // before the frame count is read
                answer = outcomeText(o, run.frameCount());
            } else {  // 'Y': a try, its move played if one is given
                Try t;
                if (r.raw<bool>()) t.outcome = perform(run, r.action());
                readTry(run, t);
                wire::Writer w;
                w.raw('+'), w.tried(t);
                w.raw(std::int32_t(run.frameCount()));
                answer = std::move(w.s);
            }
        } catch (const std::exception& e) {
            answer = std::string("-") + e.what();
        } catch (...) {
            answer = "-the move failed";
        }
        // Not exit(): the run's store and the worker's objects are not this process's to close.
        if (!writeFrame(fd, answer)) ::_exit(0);
    }
}

}  // namespace

void becomeWorker(int fd) {
    lifeline = fd;
    worker = ::getpid();
    // Checkpoints orphaned by a parent that exited come here to be reaped.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

bool inWorker() { return lifeline >= 0; }

void leaveWorker() {
    if (::getpid() != worker) ::_exit(0);
    // Every checkpoint sees its socket close and exits; they are all this
    // process's children by now or as they are orphaned, so wait() fails
    // (no children) once the last is gone.
    ::close_range(3, ~0u, 0);
    while (::wait(nullptr) > 0 || errno == EINTR) {
    }
    ::_exit(0);
}

Checkpoint Checkpoint::start(const LevelRef& level, const std::filesystem::path& dir, Outcome& settled) {
    if (!inWorker()) throw std::logic_error("checkpoints are started only in a worker process");
    reapExited();
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        throw std::runtime_error(level.name() + ": cannot start a checkpoint: " + errnoText());
    const int pid = ::fork();
    if (pid < 0) {
        ::close(pair[0]), ::close(pair[1]);
        throw std::runtime_error(level.name() + ": cannot start a checkpoint: " + errnoText());
    }
    if (pid == 0) {
        closeAllBut(pair[1], lifeline);
        std::optional<LevelRun> run;
        std::string answer;
        try {
            run.emplace(level.index(), level.variant, dir, level.runList());
            const Outcome o = settle(*run);
            answer = outcomeText(o, run->frameCount());
        } catch (const std::exception& e) {
            answer = std::string("-") + e.what();
        }
        if (!writeFrame(pair[1], answer) || answer[0] != '+') ::_exit(0);
        park(pair[1], *run);
    }
    ::close(pair[1]);
    Checkpoint c;
    c.fd_ = pair[0], c.pid_ = pid;
    c.level_ = level.name();
    const std::string answer = c.call("", "loading the level");
    wire::Reader r{answer};
    settled = r.outcome();
    c.frame_ = r.raw<std::int32_t>();
    return c;
}

Checkpoint::Checkpoint(Checkpoint&& o) noexcept : fd_(o.fd_), pid_(o.pid_), frame_(o.frame_), level_(std::move(o.level_)) {
    o.fd_ = -1;
}

Checkpoint& Checkpoint::operator=(Checkpoint&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_, pid_ = o.pid_, frame_ = o.frame_, level_ = std::move(o.level_);
        o.fd_ = -1;
    }
    return *this;
}

Checkpoint::~Checkpoint() {
    if (fd_ >= 0) ::close(fd_);
}

std::string Checkpoint::call(const std::string& request, const std::string& doing) const {
    if (!request.empty() && !writeFrame(fd_, request))
        throw std::runtime_error(level_ + ": a checkpoint stopped before " + doing);
    std::string answer;
    waitFor(fd_);
    if (!readFrame(fd_, answer) || answer.empty())
        throw std::runtime_error(level_ + ": a checkpoint stopped while " + doing + " (it crashed or was killed)");
    if (answer[0] != '+') throw std::runtime_error(level_ + ", " + doing + ": " + answer.substr(1));
    return answer.substr(1);
}

Outcome Checkpoint::perform(int j, const Action& a) {
    wire::Writer w;
    w.raw('P'), w.action(a);
    const std::string answer = call(w.s, "playing move " + std::to_string(j + 1));
    wire::Reader r{answer};
    const Outcome o = r.outcome();
    frame_ = r.raw<std::int32_t>();
    return o;
}

Try Checkpoint::look(int j, const Action* next) {
    wire::Writer w;
    w.raw('Y'), w.raw(next != nullptr);
    if (next) w.action(*next);
    const std::string answer = call(w.s, next ? "playing move " + std::to_string(j + 1) : "reading move " + std::to_string(j));
    wire::Reader r{answer};
    Try t = r.tried();
    frame_ = r.raw<std::int32_t>();
    return t;
}

Checkpoint Checkpoint::fork() const {
    reapExited();
    if (!writeFrame(fd_, "F")) throw std::runtime_error(level_ + ": a checkpoint stopped before it was copied");
    waitFor(fd_);
    char reply[1 + sizeof(int)] = {};
    msghdr msg{};
    iovec iov{reply, sizeof reply};
    msg.msg_iov = &iov, msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msg.msg_control = control, msg.msg_controllen = sizeof control;
    ssize_t got;
    while ((got = ::recvmsg(fd_, &msg, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
    }
    int fd = -1;
    const bool whole = got == ssize_t(sizeof reply);
    if (whole)
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) std::memcpy(&fd, CMSG_DATA(c), sizeof(int));
    if (!whole || reply[0] != '+' || fd < 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error(level_ + ": a checkpoint could not be copied" +
                                 (whole ? std::string(" (no memory or processes left)") : " (it crashed or was killed)"));
    }
    Checkpoint c;
    c.fd_ = fd, c.frame_ = frame_, c.level_ = level_;
    std::memcpy(&c.pid_, reply + 1, sizeof c.pid_);
    return c;
}

}  // namespace sh::solver
