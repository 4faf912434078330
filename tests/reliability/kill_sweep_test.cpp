// The store under SIGKILL: a child writes it as the game does (one commit a
// frame) and is killed at random moments and at each step of a save; after
// every kill the store must open without complaint and hold the state of the
// last frame committed before the kill, or of the one being committed.
// SH_KILL_ROUNDS sets the number of random kills (scripts/soak kill N).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/devlog.h"
#include "engine/preferences.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        static int n = 0;
        path = fs::temp_directory_path() / ("springhare-kill-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

struct Child {
    pid_t pid = -1;
    int progress = -1;  // one byte per committed frame
};

/// Starts the writer on `store`; `env` adds variables (the shim's).
Child start(const fs::path& store, long frames, const std::vector<std::string>& env = {}) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        const std::string n = std::to_string(frames);
        ::execl(SH_STORE_WRITER, SH_STORE_WRITER, store.c_str(), n.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    c.progress = pipeFds[0];
    return c;
}

/// Frames the child reported before it ended, and how it ended.
int finish(Child& c, int& status) {
    int frames = 0;
    char buf[256];
    for (ssize_t n; (n = ::read(c.progress, buf, sizeof buf)) > 0;) frames += int(n);
    ::close(c.progress);
    ::waitpid(c.pid, &status, 0);
    return frames;
}

struct State {
    bool clean = false;
    std::string problem;
    int counter = 0;
};

/// Opens the store as the next start of the game would.
State open(const fs::path& store) {
    sh::engine::DevLog log;
    log.setEcho(false);
    State s;
    sh::engine::FilePreferences prefs(store, log);
    s.counter = prefs.getInt("counter");
    const std::string copy = prefs.getString("copy", "0");
    s.clean = log.lines().empty() && copy == std::to_string(s.counter) &&
              (s.counter == 0 || prefs.getString("pad") == std::string(30000, 'x'));
    if (!log.lines().empty()) s.problem = log.lines()[0].text;
    else if (!s.clean) s.problem = "counter " + std::to_string(s.counter) + " but copy " + copy;
    return s;
}

std::vector<std::string> leftovers(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != "p.json") names.push_back(e.path().filename().string());
    return names;
}

std::vector<std::string> traceOf(const fs::path& dir, long frames, const std::vector<std::string>& extra = {}) {
    const fs::path trace = dir.parent_path() / (dir.filename().string() + ".trace");
    const int fd = ::open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> env = {"LD_PRELOAD=" SH_FS_TRACE, "SH_TRACE_DIR=" + dir.string(),
                                    "SH_TRACE_FD=" + std::to_string(fd), "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    env.insert(env.end(), extra.begin(), extra.end());
    Child c = start(dir / "p.json", frames, env);
    ::close(fd);
    int status = 0;
    finish(c, status);
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    fs::remove(trace);
    return lines;
}

}  // namespace

// A save is: a temporary file of its own, created new; its bytes; fsync of
// the file; rename over the store; fsync of the folder. In that order, since
// a power cut (which cannot be simulated here) keeps only what was synced.
TEST(KillSweep, SaveMakesItsFileSystemCallsInOrder) {
    TempDir dir;
    const std::vector<std::string> trace = traceOf(dir.path, 1);
    ASSERT_FALSE(trace.empty()) << "the shim recorded nothing";
    // The one frame's save, from the temporary file's creation on.
    auto first = std::find_if(trace.begin(), trace.end(), [](const std::string& l) { return l.rfind("create ", 0) == 0; });
    ASSERT_NE(first, trace.end());
    const std::string tmp = first->substr(7);
    EXPECT_NE(tmp.find("p.json.tmp-"), std::string::npos) << tmp;
    std::vector<std::string> kinds;
    for (auto it = first; it != trace.end(); ++it) {
        const std::string kind = it->substr(0, it->find(' '));
        if (kinds.empty() || kinds.back() != kind || kind != "write") kinds.push_back(kind);
    }
    const std::vector<std::string> expected = {"create", "write", "fsync", "close", "rename", "open", "fsync", "close"};
    if (kinds.size() > expected.size()) kinds.resize(expected.size());  // then the store's lock, at exit
    EXPECT_EQ(kinds, expected) << "trace from the save on:\n" << [&] {
        std::string s;
        for (auto it = first; it != trace.end(); ++it) s += *it + "\n";
        return s;
    }();
    EXPECT_NE(std::find(trace.begin(), trace.end(), "rename " + tmp + " " + (dir.path / "p.json").string()), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "fsync " + dir.path.string()), trace.end());
}

// Killed just before each file-system call of a start and two saves.
TEST(KillSweep, KillAtEachStepOfASave) {
    TempDir dir;
    const std::size_t steps = traceOf(dir.path, 3).size();
    ASSERT_GT(steps, 10u);
    fs::remove_all(dir.path);
    fs::create_directories(dir.path);
    int before = 0;
    for (std::size_t k = 1; k <= steps + 1; ++k) {
        SCOPED_TRACE("killed before step " + std::to_string(k));
        traceOf(dir.path, 3, {"SH_KILL_AT=" + std::to_string(k)});
        const State s = open(dir.path / "p.json");
        ASSERT_TRUE(s.clean) << s.problem;
        // Three frames from where the previous child left the store: it holds
        // their state before, some frame in between, or after.
        EXPECT_GE(s.counter, before);
        EXPECT_LE(s.counter, before + 3);
        EXPECT_TRUE(leftovers(dir.path).empty());
        before = s.counter;
    }
    EXPECT_GT(before, 0);
}

TEST(KillSweep, KillAtRandomMoments) {
    const char* env = std::getenv("SH_KILL_ROUNDS");
    const int rounds = env ? std::atoi(env) : 300;
    TempDir dir;
    const fs::path store = dir.path / "p.json";
    std::mt19937 rng(20260101);
    int last = 0, cutShort = 0;
    for (int round = 0; round < rounds; ++round) {
        Child c = start(store, -1);
        // A few committed frames first, so the kill comes after real progress
        // however slow the machine is; then a random moment among the next.
        const int wait = int(rng() % 3);
        int acknowledged = 0;
        for (char b; acknowledged < wait && ::read(c.progress, &b, 1) == 1;) ++acknowledged;
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 4000));
        ::kill(c.pid, SIGKILL);
        int status = 0;
        acknowledged += finish(c, status);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer stopped by itself (" << status << ")";
        const State s = open(store);
        ASSERT_TRUE(s.clean) << "round " << round << ": " << s.problem;
        // Every reported frame is on disk; at most the one being saved is more.
        EXPECT_GE(s.counter, last + acknowledged) << "round " << round;
        EXPECT_LE(s.counter, last + acknowledged + 1) << "round " << round;
        cutShort += s.counter == last + acknowledged + 1;
        last = s.counter;
    }
    EXPECT_GT(last, 0);
    EXPECT_TRUE(leftovers(dir.path).empty());
    std::cout << "kill sweep: " << rounds << " kills, " << last << " frames saved, " << cutShort
              << " kills landed after a save's rename and before its report\n";
}
