/*
 * Exercises the preference store on real files. Tests open a store in a temporary folder, change
 * values, and look at the result through the raw JSON, a second store or a listing of the folder.
 * Values can be read back at once, but reach the disk on commit() or when the store closes. A file
 * admits one open store at a time, which is why the first store often sits in an inner block that
 * ends before the next one opens. The line count of the log shows whether trouble was reported,
 * and reported only once. The last test checks only the default path.
 */
#include "engine/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "engine/devlog.h"

namespace fs = std::filesystem;
using sh::engine::DevLog;
using sh::engine::FilePreferences;

namespace {

class TempDir {
public:
    TempDir() {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("springhare-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // Several tests compare the complete list of files in the folder, so leftovers of an
        // earlier process with the same id must go.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // Cleanup problems are ignored here, because a destructor must not throw.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Reads the bytes unchanged, so damaged contents can be compared exactly. A file that cannot be
// opened gives an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting lets tests compare whole lists and pick
    // entries by index.
    std::sort(names.begin(), names.end());
    return names;
}

// A log that keeps its lines for the test to count but does not echo them. Tests declare it before
// the store, which still logs to it on later commits.
struct Quiet {
    DevLog log;
    Quiet() { log.setEcho(false); }
};

}  // namespace

// A key holds one kind at a time. Setting the other kind replaces the value, and asking for the
// wrong kind gives the caller's fallback, not a conversion: after setInt("k", 3), getString("k",
// "fb") returns "fb".
TEST(FilePreferences, KindsReplaceEachOtherAndAbsentKeysGiveFallbacks) {
    TempDir dir;
    Quiet q;
    FilePreferences prefs(dir.path() / "p.json", q.log);

    EXPECT_FALSE(prefs.hasKey("cansayisi"));
    EXPECT_EQ(prefs.getInt("cansayisi", 7), 7);
    EXPECT_EQ(prefs.getString("cansayisi", "none"), "none");
    EXPECT_EQ(prefs.getInt("cansayisi"), 0);
    EXPECT_EQ(prefs.getString("cansayisi"), "");

    prefs.setInt("k", 3);
    EXPECT_TRUE(prefs.hasKey("k"));
    EXPECT_EQ(prefs.getInt("k", 9), 3);
    EXPECT_EQ(prefs.getString("k", "fb"), "fb");

    prefs.setString("k", "yok");
    EXPECT_TRUE(prefs.hasKey("k"));
    EXPECT_EQ(prefs.getString("k"), "yok");
    EXPECT_EQ(prefs.getInt("k", -1), -1);

    prefs.setInt("k", 5);
    EXPECT_EQ(prefs.getString("k", "fb"), "fb");
    // Both members are present even when one is empty, and the text "yok" is gone and not merely
    // hidden behind the number.
    EXPECT_EQ(prefs.snapshot(), (nlohmann::json{{"ints", {{"k", 5}}}, {"texts", nlohmann::json::object()}}));

    // Keys are exact and case-sensitive.
    EXPECT_FALSE(prefs.hasKey("K"));
    EXPECT_TRUE(q.log.lines().empty());
}

TEST(FilePreferences, ReopenReadsBackEveryValueAndLeavesOnlyTheStore) {
    TempDir dir;
    Quiet q;
    const fs::path file = dir.path() / "nested" / "deeper" / "preferences.json";
    // The smallest and largest int show that nothing is clipped at the edges, and the dot in the
    // last key shows that keys are not split into paths.
    const std::vector<std::pair<std::string, int>> ints = {
        {"min", INT_MIN}, {"minus", -1}, {"zero", 0}, {"max", INT_MAX}, {"7.leveldekiyildiz", 3}};
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"empty", ""},
        {"olumtarihi1", "2024-02-29 23:59:59"},
        {"turkish", "Kaç yaşındasın?"},
        {"chinese", "你幾歲？"},
        {"awkward", "line\nbreak \"quoted\" \\ tab\t"},
        {"", "empty key"},
    };
    {
        FilePreferences prefs(file, q.log);
        for (const auto& [k, v] : ints) prefs.setInt(k, v);
        for (const auto& [k, v] : texts) prefs.setString(k, v);
        EXPECT_TRUE(prefs.commit());
        // Compared while the store is still open, so it is commit() that wrote the file and not
        // the closing.
        EXPECT_EQ(nlohmann::json::parse(readFile(file)), prefs.snapshot());
    }
    FilePreferences again(file, q.log);
    // The fallbacks 42 and "x" equal none of the stored values, so a lost key cannot pass for one
    // that was read.
    for (const auto& [k, v] : ints) EXPECT_EQ(again.getInt(k, 42), v) << k;
    for (const auto& [k, v] : texts) EXPECT_EQ(again.getString(k, "x"), v) << k;
    EXPECT_EQ(again.path(), file);
    // Also shows that the missing folders were created and that no temporary file stayed beside
    // the store.
    EXPECT_EQ(entries(file.parent_path()), std::vector<std::string>{"preferences.json"});
    EXPECT_TRUE(q.log.lines().empty());
}

// The JSON library by default throws when it writes text that is not UTF-8, and one such value
// could then block every save. The test fixes only that the neighbouring key survives, not what
// becomes of the bad text. There is no commit here: closing the store does the saving.
TEST(FilePreferences, TextsThatAreNotUtf8StillLeaveAReadableFile) {
    TempDir dir;
    Quiet q;
    const fs::path file = dir.path() / "p.json";
    {
        FilePreferences prefs(file, q.log);
        prefs.setString("bad\xff", "bytes \xc3\x28 here");
        prefs.setInt("after", 1);
    }
    FilePreferences again(file, q.log);
    EXPECT_EQ(again.getInt("after"), 1);
    EXPECT_TRUE(q.log.lines().empty());
}

TEST(FilePreferences, DamagedStoreIsKeptAsideAndTheStoreStartsEmpty) {
    // None of these holds an entry worth keeping, so each must end in an empty store. 4294967296
    // is 2 to the power 32 and would turn into 0 if cut to 32 bits; -2147483649 is one below the
    // smallest int.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty file", ""},
        {"cut short", "{\"ints\": {\"cansayisi\": 5"},
        {"not json", "cansayisi=5"},
        {"array", "[1, 2]"},
        {"ints not an object", "{\"ints\": [1]}"},
        {"text in ints", "{\"ints\": {\"a\": \"x\"}}"},
        {"fraction", "{\"ints\": {\"a\": 1.5}}"},
        {"beyond 32 bits", "{\"ints\": {\"a\": 4294967296}}"},
        {"below 32 bits", "{\"ints\": {\"a\": -2147483649}}"},
        {"number in texts", "{\"texts\": {\"a\": 1}}"},
        {"unknown member", "{\"ints\": {}, \"other\": {}}"},
        {"not utf-8", "{\"texts\": {\"a\": \"\xff\"}}"},
        {"number beyond double", "{\"ints\": {\"a\": 1e999}}"},
        {"nested 100,000 deep", std::string(100000, '[')},
    };
    // Eight digits, six digits and an optional number, which leaves room for a second file whose
    // digits are the same.
    const std::regex asideName(R"(p\.json\.damaged-\d{8}-\d{6}(-\d+)?)");
    for (const auto& [name, content] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        Quiet q;
        const fs::path file = dir.path() / "p.json";
        writeFile(file, content);
        {
            FilePreferences prefs(file, q.log);
            EXPECT_FALSE(prefs.hasKey("a"));
            EXPECT_FALSE(prefs.hasKey("cansayisi"));
            // The damaged file was moved, not copied, and no new one is written at this point
            // because nothing could be recovered.
            EXPECT_FALSE(fs::exists(file));
            const std::vector<std::string> names = entries(dir.path());
            ASSERT_EQ(names.size(), 1u);
            EXPECT_TRUE(std::regex_match(names[0], asideName)) << names[0];
            // The file kept aside must match the damaged one byte for byte, so that it can still
            // be repaired by hand.
            EXPECT_EQ(readFile(dir.path() / names[0]), content);
            // One line has to name both paths, the original and the one kept aside, so a reader of
            // the log can find the old data.
            ASSERT_EQ(q.log.lines().size(), 1u);
            const std::string& line = q.log.lines()[0].text;
            EXPECT_NE(line.find(file.string()), std::string::npos) << line;
            EXPECT_NE(line.find((dir.path() / names[0]).string()), std::string::npos) << line;
            // The fresh store works and is read back without complaint.
            prefs.setInt("a", 2);
        }
        FilePreferences again(file, q.log);
        EXPECT_EQ(again.getInt("a"), 2);
        // Still the single line from the first opening: the store saved since then reads back
        // without a complaint.
        EXPECT_EQ(q.log.lines().size(), 1u);
    }
}

// One wrong value must not cost the player every other key: the file is kept
// aside as it was, the keys that read correctly are saved at once, and the
// log line names what was dropped.
TEST(FilePreferences, DamagedStoreKeepsEveryKeyThatReadsCorrectly) {
    struct Case {
        const char* name;
        std::string content;
        nlohmann::json kept;
        std::string dropped;  // in the log line
    };
    using nlohmann::json;
    // Each row mixes good entries with one bad part. Where "a" appears in both kinds the number
    // wins: the text "a" is dropped and named in the log, while the text "c" stays.
    const std::vector<Case> cases = {
        {"one wrongly typed value",
         R"({"ints": {"cansayisi": "five", "kacincibolum": 7}, "texts": {"age": "b"}})",
         {{"ints", {{"kacincibolum", 7}}}, {"texts", {{"age", "b"}}}}, "\"cansayisi\""},
        {"a future top-level member",
         R"({"version": 2, "ints": {"cansayisi": 3}, "texts": {}})",
         {{"ints", {{"cansayisi", 3}}}, {"texts", json::object()}}, "\"version\""},
        {"a key of both kinds", R"({"ints": {"a": 1}, "texts": {"a": "b", "c": "d"}})",
         {{"ints", {{"a", 1}}}, {"texts", {{"c", "d"}}}}, "texts: \"a\""},
        {"texts not an object", R"({"ints": {"7.leveldekiyildiz": 3}, "texts": "yok"})",
         {{"ints", {{"7.leveldekiyildiz", 3}}}, {"texts", json::object()}}, "\"texts\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Quiet q;
        const fs::path file = dir.path() / "p.json";
        writeFile(file, c.content);
        { FilePreferences prefs(file, q.log); }
        ASSERT_EQ(q.log.lines().size(), 1u);
        const std::string& line = q.log.lines()[0].text;
        EXPECT_NE(line.find(c.dropped), std::string::npos) << line;
        EXPECT_NE(line.find("kept the"), std::string::npos) << line;
        // Saved before anything else happens: a kill now loses nothing more.
        EXPECT_EQ(json::parse(readFile(file)), c.kept);
        const std::vector<std::string> names = entries(dir.path());
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(readFile(dir.path() / names[1]), c.content);  // "p.json" sorts first
        // Opening the recovered file again must find nothing wrong, or every start would set
        // another copy aside.
        FilePreferences again(file, q.log);
        EXPECT_EQ(again.snapshot(), c.kept);
        EXPECT_EQ(q.log.lines().size(), 1u);
    }
}

// Damages the same store three times in quick succession. The names of the files kept aside can
// then carry the same time, and each must still get a name of its own.
TEST(FilePreferences, UnreadableStoreIsKeptAsideAndRepeatedDamageOverwritesNothing) {
    TempDir dir;
    Quiet q;
    const fs::path file = dir.path() / "p.json";
    // A folder with something in it cannot be replaced by renaming a file over it, so it has to be
    // moved out of the way first.
    fs::create_directories(file / "inside");  // a directory where the file should be
    { FilePreferences prefs(file, q.log); }
    writeFile(file, "first damage");
    { FilePreferences prefs(file, q.log); }
    writeFile(file, "second damage");
    { FilePreferences prefs(file, q.log); }

    EXPECT_EQ(q.log.lines().size(), 3u);
    int dirs = 0;
    std::vector<std::string> contents;
    for (const std::string& name : entries(dir.path())) {
        const fs::path p = dir.path() / name;
        if (fs::is_directory(p))
            ++dirs;
        else
            contents.push_back(readFile(p));
    }
    std::sort(contents.begin(), contents.end());
    // The folder was kept as a folder, and both damaged files are there with their own contents,
    // so none replaced another.
    EXPECT_EQ(dirs, 1);
    EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

// A failed save must cost nothing: the old file stays whole, the new value stays in memory, and a
// later save writes it.
TEST(FilePreferences, FailedWriteLogsAndKeepsTheOldFile) {
    TempDir dir;
    Quiet q;
    const fs::path file = dir.path() / "p.json";
    { FilePreferences(file, q.log).setInt("cansayisi", 3); }
    const std::string before = readFile(file);
    {
        FilePreferences prefs(file, q.log);
        {
            // A tiny file size limit stands in for a full disk (and works as root).
            rlimit old{};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
            // Only the soft limit is lowered. The hard limit keeps its value, which lets the
            // process raise the soft one again afterwards.
            rlimit tiny = old;
            // Sixteen bytes are fewer than the store needs for even one of these keys, so the
            // write is bound to fail.
            tiny.rlim_cur = 16;
            // Passing the limit raises SIGXFSZ, which ends the process by default. Ignored, it
            // lets the write fail with an ordinary error that the store can handle.
            auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
            prefs.setString("olumtarihi1", "2024-02-29 23:59:59");
            EXPECT_FALSE(prefs.commit());
            // The change still counts as unsaved, so a later commit tries again.
            EXPECT_TRUE(prefs.pending());
            ::setrlimit(RLIMIT_FSIZE, &old);
            ::signal(SIGXFSZ, oldHandler);
        }
        EXPECT_EQ(readFile(file), before);
        EXPECT_EQ(prefs.getString("olumtarihi1"), "2024-02-29 23:59:59");
        // The half-written temporary file has been removed as well.
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"p.json"});
        ASSERT_EQ(q.log.lines().size(), 1u);
        EXPECT_NE(q.log.lines()[0].text.find(file.string()), std::string::npos) << q.log.lines()[0].text;

        // The next save that fits carries the earlier value along.
        prefs.setInt("cansayisi", 2);
        EXPECT_TRUE(prefs.commit());
        EXPECT_FALSE(prefs.pending());
        // The second line reports that saving works again, so the log shows the end of the trouble
        // and not just its start.
        ASSERT_EQ(q.log.lines().size(), 2u);
        EXPECT_NE(q.log.lines()[1].text.find("saved"), std::string::npos) << q.log.lines()[1].text;
    }
    FilePreferences again(file, q.log);
    EXPECT_EQ(again.getString("olumtarihi1"), "2024-02-29 23:59:59");
    EXPECT_EQ(again.getInt("cansayisi"), 2);
}

// A regular file stands where a folder is needed, so creating the path fails whatever the
// permissions, even for root.
TEST(FilePreferences, DirectoryThatCannotBeCreatedIsLoggedNotFatal) {
    TempDir dir;
    Quiet q;
    writeFile(dir.path() / "blocker", "a file, not a directory");
    const fs::path file = dir.path() / "blocker" / "p.json";
    FilePreferences prefs(file, q.log);
    prefs.setInt("musiconoroff", 1);
    EXPECT_FALSE(prefs.commit());
    EXPECT_FALSE(prefs.commit());  // logged once, not once a frame
    // The game can go on with the value in memory although no save succeeds.
    EXPECT_EQ(prefs.getInt("musiconoroff"), 1);
    ASSERT_EQ(q.log.lines().size(), 1u);
    EXPECT_NE(q.log.lines()[0].text.find(file.string()), std::string::npos);
}

// Thirty-one writes in a row leave no file at all; the single commit then saves them together.
TEST(FilePreferences, WritesAreSeenAtOnceAndReachTheFileOnCommit) {
    TempDir dir;
    Quiet q;
    const fs::path file = dir.path() / "p.json";
    FilePreferences prefs(file, q.log);
    EXPECT_FALSE(prefs.pending());
    for (int i = 1; i <= 30; ++i) prefs.setInt(std::to_string(i) + ".leveldekiyildiz", 0);
    prefs.setInt("kacincibolum", 1);
    EXPECT_EQ(prefs.getInt("kacincibolum"), 1);
    EXPECT_TRUE(prefs.pending());
    // Setting a value does not touch the disk, which keeps a burst of changes within one frame
    // cheap.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(prefs.commit());
    EXPECT_FALSE(prefs.pending());
    EXPECT_EQ(nlohmann::json::parse(readFile(file)), prefs.snapshot());
    const auto written = fs::last_write_time(file);
    EXPECT_TRUE(prefs.commit());  // nothing pending: the file is not touched
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"p.json"});
}


// The store compares with what is on disk, not with whether a setter was called. A value set and
// then set back needs no save, even after it passed through the other kind.
TEST(FilePreferences, WritesThatChangeNothingOnDiskMakeNoSave) {
    TempDir dir;
    Quiet q;
    const fs::path file = dir.path() / "p.json";
    FilePreferences prefs(file, q.log);
    prefs.setInt("cansayisi", 5);
    prefs.setString("age", "c");
    ASSERT_TRUE(prefs.commit());
    struct stat saved {};
    ASSERT_EQ(::stat(file.c_str(), &saved), 0);
    // Also false when the file is missing, because stat then fails. The new file is created while
    // the old one still exists, so the two cannot share an inode number.
    auto sameFile = [&] {
        struct stat now {};
        return ::stat(file.c_str(), &now) == 0 && now.st_ino == saved.st_ino;  // a save renames a new file in
    };

    prefs.setInt("cansayisi", 5);  // the value it already has
    prefs.setString("age", "c");
    // Setting an equal value does not even mark the store as changed.
    EXPECT_FALSE(prefs.pending());
    prefs.setInt("cansayisi", 4);  // changed and changed back within a frame
    prefs.setInt("cansayisi", 5);
    prefs.setInt("age", 1);        // another kind, then the text again
    prefs.setString("age", "c");
    // Returns true although nothing is written: the file already holds these values, so the commit
    // counts as done.
    EXPECT_TRUE(prefs.commit());
    EXPECT_FALSE(prefs.pending());
    EXPECT_TRUE(sameFile());

    prefs.setInt("cansayisi", 4);  // a real change is saved
    EXPECT_TRUE(prefs.commit());
    // The counterpart of the check above: it shows that the inode comparison does notice a real
    // save.
    EXPECT_FALSE(sameFile());
    EXPECT_EQ(nlohmann::json::parse(readFile(file)), prefs.snapshot());
}
// Of the four files only "p.json.tmp" and "p.json.tmp-4242-7" go. "p.json.tmpfile" merely begins
// the same way, and the last one belongs to another store that may share the folder.
TEST(FilePreferences, OpenRemovesOnlyStaleTemporariesOfItsOwnStore) {
    TempDir dir;
    Quiet q;
    for (const char* name : {"p.json.tmp", "p.json.tmp-4242-7", "other.json.tmp-4242-7", "p.json.tmpfile"})
        writeFile(dir.path() / name, "{}");
    { FilePreferences prefs(dir.path() / "p.json", q.log); }
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"other.json.tmp-4242-7", "p.json.tmpfile"}));
    EXPECT_TRUE(q.log.lines().empty());
}

// Two copies of the game on one store would undo each other's saves: the
// second one is refused, in this process or another, until the first closes.
TEST(FilePreferences, SecondCopyOnTheSameStoreIsRefused) {
    TempDir dir;
    Quiet q;
    const fs::path file = dir.path() / "p.json";
    {
        FilePreferences first(file, q.log);
        first.setInt("cansayisi", 4);
        // Tried in the same process first, since some kinds of file lock hold only between
        // processes and would let this one through.
        try {
            FilePreferences second(file, q.log);
            ADD_FAILURE() << "a second store opened";
        } catch (const sh::engine::StoreInUse& e) {
            EXPECT_NE(std::string(e.what()).find(dir.path().string()), std::string::npos) << e.what();
        }
        // The child stands for another copy of the game. It reports by exit code: 7 when the store
        // was refused, 0 when it opened. It leaves through _exit, which runs no destructors, so
        // its inherited copy of the first store neither saves nor closes in the usual way.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child's messages go into a log of its own.
            DevLog log;
            log.setEcho(false);
            try {
                FilePreferences other(file, log);
            } catch (const sh::engine::StoreInUse&) {
                ::_exit(7);
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
        // The refused attempts have not disturbed the store that was open first.
        EXPECT_EQ(first.getInt("cansayisi"), 4);
    }
    // Opens without an exception, so closing the first store has given up its claim on the file.
    FilePreferences again(file, q.log);
    EXPECT_EQ(again.getInt("cansayisi"), 4);
}

// Storage that works against the game: it starts, says so in one log line,
// keeps what it could read and never counts a failed save as saved.
TEST(FilePreferences, HostileStorage) {
    // One kind of trouble and what must hold afterwards. arrange gets the folder as well as the
    // file because one case replaces the folder itself. logLines is 1 unless a row says otherwise;
    // rows with 0 are situations the store must take as normal.
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir, const fs::path& file)> arrange;
        bool canSave;
        int keptValue;  // "cansayisi" after opening, 0 when absent
        std::size_t logLines = 1;
    };
    // Writes a store with no "texts" member. The rows using it expect no log line, so a missing
    // member does not count as damage.
    auto saved = [](const fs::path& f, int lives) {
        writeFile(f, "{\"ints\": {\"cansayisi\": " + std::to_string(lives) + "}}");
    };
    // A plain open for reading waits on a FIFO until someone writes to it, and the two devices
    // never end, so the store has to recognise these before it reads them.
    const std::vector<Case> cases = {
        {"store is a FIFO", [](auto&, auto& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, true, 0},
        {"store is a symlink to /dev/zero", [](auto&, auto& f) { fs::create_symlink("/dev/zero", f); }, true, 0},
        {"store is a symlink to /dev/urandom", [](auto&, auto& f) { fs::create_symlink("/dev/urandom", f); }, true, 0},
        {"store is a directory", [](auto&, auto& f) { fs::create_directories(f / "x"); }, true, 0},
        // Nothing was saved yet: a fresh store replaces the link.
        {"store is a dangling symlink", [](auto& d, auto& f) { fs::create_symlink(d / "nowhere", f); }, true, 0, 0},
        {"store is a symlink to a save", [saved](auto& d, auto& f) {
             saved(d / "real.json", 3);
             fs::create_symlink(d / "real.json", f);
         }, true, 3, 0},
        {"store folder is a file", [](auto& d, auto&) {
             // With a regular file in place of the folder, neither the store nor a copy kept aside
             // can be created. This is the one row where saving must fail.
             fs::remove_all(d);
             writeFile(d, "not a folder");
         }, false, 0},
        {"a 50 MB save", [](auto&, auto& f) {
             // About 52.4 million bytes of padding, below the limit of 64 MiB (67,108,864 bytes),
             // so the file is read as usual and its 2 is kept.
             writeFile(f, "{\"ints\": {\"cansayisi\": 2}, \"texts\": {\"pad\": \"" + std::string(50u << 20, 'x') + "\"}}");
         }, true, 2, 0},
        {"a save over 64 MiB", [](auto&, auto& f) {
             // About 68.2 million bytes, just over the limit. The file is valid JSON, so size
             // alone is the reason it is not read.
             writeFile(f, "{\"texts\": {\"pad\": \"" + std::string(65u << 20, 'x') + "\"}}");
         }, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir top;
        // A folder inside the temporary one, so that a case can delete or replace it without
        // touching the folder TempDir cleans up.
        const fs::path dir = top.path() / "store";
        fs::create_directories(dir);
        const fs::path file = dir / "p.json";
        c.arrange(dir, file);
        Quiet q;
        {
            FilePreferences prefs(file, q.log);
            EXPECT_EQ(prefs.getInt("cansayisi"), c.keptValue);
            prefs.setInt("kacincibolum", 2);
            EXPECT_EQ(prefs.commit(), c.canSave);
            // The answer of commit() and the pending state must agree: a failed save may not look
            // finished in either.
            EXPECT_EQ(prefs.pending(), !c.canSave);
            EXPECT_EQ(prefs.getInt("kacincibolum"), 2);
        }
        // In the case that cannot save, the opening and the commit run into the same obstacle, and
        // it is still logged only once.
        ASSERT_EQ(q.log.lines().size(), c.logLines);
        for (const auto& line : q.log.lines()) EXPECT_NE(line.text.find(file.string()), std::string::npos);
        // Where saving works, a second opening shows the new value on disk next to the one that
        // was there before. For the link to a save that means both 2 and the old 3.
        if (c.canSave) {
            FilePreferences again(file, q.log);
            EXPECT_EQ(again.getInt("kacincibolum"), 2);
            EXPECT_EQ(again.getInt("cansayisi"), c.keptValue);
        }
    }
}

TEST(FilePreferences, ReadOnlyFolderNeverCountsAsSaved) {
    // For root the permissions set below would not stop the write, and the expectations would fail
    // for no fault of the store.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes through a folder's permissions";
    TempDir dir;
    Quiet q;
    const fs::path file = dir.path() / "p.json";
    { FilePreferences(file, q.log).setInt("cansayisi", 3); }
    {
        // Without write permission on the folder no new file can be created in it, while the
        // existing store can still be read.
        fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
        {
            // This store has to close before the permissions return: it still holds the unsaved 2,
            // and a save on closing would then succeed.
            FilePreferences prefs(file, q.log);
            EXPECT_EQ(prefs.getInt("cansayisi"), 3);
            prefs.setInt("cansayisi", 2);
            EXPECT_FALSE(prefs.commit());
            EXPECT_TRUE(prefs.pending());
        }
        // Given back so that TempDir can empty the folder, and so that the store can be opened
        // normally once more.
        fs::permissions(dir.path(), fs::perms::owner_all);
        EXPECT_EQ(q.log.lines().size(), 1u);
        // The disk still holds 3, which proves that the failed save of 2 was not passed off as
        // done.
        EXPECT_EQ(FilePreferences(file, q.log).getInt("cansayisi"), 3);
    }
}

// Changes environment variables of the whole test process, so the old values are recorded first
// and put back at the end for the tests that follow.
TEST(FilePreferences, DefaultPathFollowsXdgDataHomeThenHome) {
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        // Copied into a string because the pointer from getenv may become invalid once setenv
        // changes the variable. An unset variable stays distinct from an empty one.
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME");
    const auto home = saved("HOME");

    ::setenv("HOME", "/home/tavsan", 1);
    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(sh::engine::defaultPreferencesPath(), fs::path("/data/xdg/springhare/preferences.json"));
    // An empty value counts as unset, and a relative one is ignored since it would depend on the
    // folder the game was started from. Both fall back to the home folder.
    for (const char* ignored : {"", "relative/dir"}) {
        ::setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(sh::engine::defaultPreferencesPath(),
                  fs::path("/home/tavsan/.local/share/springhare/preferences.json"))
            << ignored;
    }
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(sh::engine::defaultPreferencesPath(),
              fs::path("/home/tavsan/.local/share/springhare/preferences.json"));

    // A variable that was not set before is removed again, as leaving it empty would not be the
    // same state.
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}
