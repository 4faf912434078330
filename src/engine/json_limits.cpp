/*
 * Loads outside text in two independent steps that share no state: one brings a regular file into
 * memory under a byte limit, the other scans text for bracket depth without parsing it. Both
 * report a problem as words for the caller to show. A failed read hands back an empty text, so a
 * partly read file cannot be mistaken for a whole one.
 */
#include "json_limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sh::engine {

// One pass with a counter, so its own stack use does not grow with the nesting. With maxDepth 2,
// "[[[" is refused at byte 2. Bracket kinds are not matched, and surplus closers leave the depth
// at 0, so later openers still count in full.
std::string nestingProblem(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped whatever it is: an escaped quote does not
            // end the string, while after an escaped backslash the next quote does. Brackets
            // inside strings therefore never count.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return "nested deeper than " + std::to_string(maxDepth) + " levels at byte " + std::to_string(i);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return {};
}

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

bool readRegularFile(const std::string& path, std::string& text, std::string& error, bool& missing,
                     std::size_t limit, bool* notRegular) {
    missing = false;
    if (notRegular) *notRegular = false;
    text.clear();
    // Non-blocking, so a FIFO without a writer cannot stop the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        missing = errno == ENOENT || errno == ENOTDIR;
        error = missing ? "no such file" : std::strerror(errno);
        return false;
    }
    // Callers build the message from errno before the close in here runs, since close may
    // overwrite errno.
    auto fail = [&](std::string why) {
        error = std::move(why);
        ::close(fd);
        text.clear();
        return false;
    };
    struct stat st {};
    // Asks the open descriptor, not the path, so the type and size belong to the very file that is
    // read.
    if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) {
        if (notRegular) *notRegular = true;
        return fail(std::string("it is ") + kindOf(st.st_mode));
    }
    auto tooLarge = [&] { return fail("it is larger than " + std::to_string(limit >> 20) + " MiB"); };
    if (std::size_t(st.st_size) > limit) return tooLarge();
    // Room for one byte more than its size: a read that comes back short has
    // reached the end, so a file that keeps its size takes a single read.
    text.resize(std::size_t(st.st_size) + 1);
    std::size_t have = 0;
    // Say the file had 10 bytes and has grown to 15: the buffer of 11 fills, doubles to 22, and
    // the next read brings the other 4. The cap of limit + 1 leaves just enough room to notice one
    // byte too many.
    for (;;) {
        const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::strerror(errno));
        }
        have += std::size_t(n);
        if (have > limit) return tooLarge();  // it grew while being read
        if (n == 0 || have < text.size()) break;
        text.resize(std::min(text.size() * 2, limit + 1));  // it grew: read on
    }
    text.resize(have);
    ::close(fd);
    return true;
}

}  // namespace sh::engine
