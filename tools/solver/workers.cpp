#include "workers.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace sh::solver {

namespace {

// A frame: four bytes of length, then the bytes.
bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k, n -= std::size_t(k);
    }
    return true;
}

bool readAll(int fd, char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t k = ::read(fd, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k, n -= std::size_t(k);
    }
    return true;
}

bool writeFrame(int fd, const std::string& s) {
    const std::uint32_t n = std::uint32_t(s.size());
    return writeAll(fd, reinterpret_cast<const char*>(&n), sizeof n) && writeAll(fd, s.data(), s.size());
}

bool readFrame(int fd, std::string& s) {
    std::uint32_t n = 0;
    if (!readAll(fd, reinterpret_cast<char*>(&n), sizeof n)) return false;
    s.resize(n);
    return readAll(fd, s.data(), n);
}

[[noreturn]] void serve(int fd, const std::filesystem::path& dir, const Workers::Handler& handler) {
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
    ::_exit(0);
}

}  // namespace

Workers::Workers(unsigned n, const std::filesystem::path& scratch, Handler handler) {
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
            // The others' ends stay with the parent, or a worker would never see its own close.
            for (const Worker& o : workers_) ::close(o.fd);
            ::close(fds[0]);
            serve(fds[1], dir, handler);
        }
        ::close(fds[1]);
        workers_.push_back({pid, fds[0], false, 0});
    }
}

Workers::~Workers() {
    for (Worker& w : workers_) ::close(w.fd);
    for (Worker& w : workers_) {
        int status = 0;
        while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

unsigned Workers::idle() const {
    unsigned n = 0;
    for (const Worker& w : workers_) n += !w.busy;
    return n;
}

void Workers::send(const std::string& request, long tag) {
    for (Worker& w : workers_) {
        if (w.busy) continue;
        if (!writeFrame(w.fd, request)) throw std::runtime_error("a worker stopped before it was asked");
        w.busy = true;
        w.tag = tag;
        ++inPlay_;
        return;
    }
    throw std::logic_error("no idle worker");
}

Workers::Answer Workers::receive() {
    if (inPlay_ == 0) throw std::logic_error("no request in play");
    std::vector<pollfd> fds;
    std::vector<Worker*> who;
    for (Worker& w : workers_)
        if (w.busy) fds.push_back({w.fd, POLLIN, 0}), who.push_back(&w);
    for (;;) {
        const int k = ::poll(fds.data(), fds.size(), -1);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) throw std::runtime_error(std::string("waiting for the workers: ") + std::strerror(errno));
        break;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        Worker& w = *who[i];
        std::string frame;
        w.busy = false;
        --inPlay_;
        if (!readFrame(w.fd, frame) || frame.empty()) {
            int status = 0;
            ::waitpid(w.pid, &status, WNOHANG);
            throw std::runtime_error("a worker process stopped without answering" +
                                     (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")" : std::string()));
        }
        return {w.tag, frame[0] == '+', frame.substr(1)};
    }
    throw std::logic_error("poll woke with no answer");
}

std::vector<std::string> Workers::map(const std::vector<std::string>& requests) {
    std::vector<std::string> out(requests.size());
    std::string failure;
    std::size_t next = 0;
    while (next < requests.size() || inPlay_ > 0) {
        while (next < requests.size() && idle() > 0 && failure.empty()) send(requests[next], long(next)), ++next;
        if (inPlay_ == 0) break;
        Answer a = receive();
        if (!a.ok && failure.empty()) failure = a.text;
        out[std::size_t(a.tag)] = std::move(a.text);
    }
    if (!failure.empty()) throw std::runtime_error(failure);
    return out;
}

}  // namespace sh::solver
