/*
 * Carries whole messages over a stream socket, which keeps no boundaries of its own: a length in
 * the machine's own byte order goes first, and both loops go on after short transfers until all
 * bytes have moved.
 */
#include "frames.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace sh::solver {

// A frame: four bytes of length, then the bytes.
static bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        // MSG_NOSIGNAL turns a closed peer into a failed call, where SIGPIPE would by default end
        // the process.
        const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k, n -= std::size_t(k);
    }
    return true;
}

static bool readAll(int fd, char* p, std::size_t n) {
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

}  // namespace sh::solver
