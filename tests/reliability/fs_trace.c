// LD_PRELOAD shim for the store's kill sweep: records the file-system calls
// made inside one folder (SH_TRACE_DIR) to a descriptor (SH_TRACE_FD), one
// line each, and with SH_KILL_AT=N kills the process with SIGKILL just
// before the Nth of them.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Indexed by descriptor number; an empty name means the descriptor is not traced. Numbers from
// 1024 up are never traced.
static char fdNames[1024][PATH_MAX];  // what each traced descriptor names
static long calls;

static const char* traceDir(void) {
    // An empty value counts as unset, since a prefix of length 0 would match every path.
    const char* d = getenv("SH_TRACE_DIR");
    return d && *d ? d : NULL;
}

// A plain text prefix test, so the folder itself matches as well as what lies in it; that is how
// opening and syncing the folder get recorded.
static int inDir(const char* path) {
    const char* d = traceDir();
    return d && path && strncmp(path, d, strlen(d)) == 0;
}

// Hooks call this before the real function, so a kill leaves that call undone. The count goes up
// first: SH_KILL_AT=1 dies before the first traced call, and 0 never matches. The kill also comes
// before the line is written, so the fatal step is missing from the trace.
static void note(const char* what, const char* a, const char* b) {
    ++calls;
    const char* killAt = getenv("SH_KILL_AT");
    if (killAt && atol(killAt) == calls) raise(SIGKILL);
    const char* fd = getenv("SH_TRACE_FD");
    if (!fd) return;
    char line[2 * PATH_MAX + 64];
    const int n = snprintf(line, sizeof line, "%s %s%s%s\n", what, a, b ? " " : "", b ? b : "");
    // Goes straight to the next definition of write, so logging a line does not pass through the
    // hook below.
    ssize_t (*realWrite)(int, const void*, size_t) = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (n > 0) realWrite(atoi(fd), line, (size_t)n);
}

static const char* nameOf(int fd) { return fd >= 0 && fd < 1024 && fdNames[fd][0] ? fdNames[fd] : NULL; }

static int openCommon(const char* sym, int dirfd, const char* path, int flags, mode_t mode, int at) {
    // Recorded before the outcome is known, so a failed open counts as a step too. "create" means
    // only that O_CREAT was given, not that the file was new.
    if (inDir(path)) note((flags & O_CREAT) ? "create" : "open", path, NULL);
    int fd;
    if (at) {
        int (*real)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, sym);
        fd = real(dirfd, path, flags, mode);
    } else {
        int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, sym);
        fd = real(path, flags, mode);
    }
    if (fd >= 0 && fd < 1024) {
        if (inDir(path)) snprintf(fdNames[fd], PATH_MAX, "%s", path);
        else fdNames[fd][0] = 0;
    }
    return fd;
}

// Reads the optional mode only when the flags promise one, as fetching an argument that was not
// passed is undefined. It expects the last named parameter to be called flags.
#define MODE_ARG                                   \
    mode_t mode = 0;                               \
    if (flags & (O_CREAT | __O_TMPFILE)) {         \
        va_list ap;                                \
        va_start(ap, flags);                       \
        mode = (mode_t)va_arg(ap, int);            \
        va_end(ap);                                \
    }

int open(const char* path, int flags, ...) { MODE_ARG return openCommon("open", 0, path, flags, mode, 0); }
int open64(const char* path, int flags, ...) { MODE_ARG return openCommon("open64", 0, path, flags, mode, 0); }
int openat(int d, const char* path, int flags, ...) { MODE_ARG return openCommon("openat", d, path, flags, mode, 1); }
int openat64(int d, const char* path, int flags, ...) { MODE_ARG return openCommon("openat64", d, path, flags, mode, 1); }

ssize_t write(int fd, const void* buf, size_t n) {
    if (nameOf(fd)) note("write", nameOf(fd), NULL);
    ssize_t (*real)(int, const void*, size_t) = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    return real(fd, buf, n);
}

int fsync(int fd) {
    if (nameOf(fd)) note("fsync", nameOf(fd), NULL);
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    return real(fd);
}

int fdatasync(int fd) {
    if (nameOf(fd)) note("fdatasync", nameOf(fd), NULL);
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    return real(fd);
}

int close(int fd) {
    if (nameOf(fd)) {
        note("close", nameOf(fd), NULL);
        // Cleared after the note, which needs the name, and before the real close frees the number
        // for reuse.
        fdNames[fd][0] = 0;
    }
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "close");
    return real(fd);
}

int rename(const char* from, const char* to) {
    // One end inside the folder is enough, so moves into and out of it are both recorded.
    if (inDir(from) || inDir(to)) note("rename", from, to);
    int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
    return real(from, to);
}

int unlink(const char* path) {
    if (inDir(path)) note("unlink", path, NULL);
    int (*real)(const char*) = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    return real(path);
}
