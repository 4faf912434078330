/*
 * Keeps int and string settings in two in-memory maps and mirrors them to a JSON file. Opening
 * takes a folder lock, clears leftover temporary files, then loads; that order matters, because
 * the cleanup relies on the lock. Setters change the maps and raise dirty_, and commit() turns
 * both maps into text and swaps it in through a temporary file. Text that parses only in part is
 * moved aside, and the keys that survived are committed as a new file. dirty_, lastFailure_ and
 * durable_ together decide whether a commit writes, logs or returns early.
 */
#include "engine/preferences.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/calendar.h"
#include "engine/json_limits.h"

namespace sh::engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Reads errno at the moment of the call, so callers build their message before any close or unlink
// that could overwrite it.
std::string errnoText() { return std::strerror(errno); }

// A bare file name has an empty parent path, which could not be opened as a folder, so the working
// directory stands in.
fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// Temporary files of a write in progress: "<store>.tmp-<pid>-<n>", one name
// per save, so no two writers ever share one. The bare "<store>.tmp" is the
// name older versions used.
std::string temporaryPrefix(const fs::path& file) { return file.filename().string() + ".tmp"; }

using Ints = std::map<std::string, int, std::less<>>;
using Texts = std::map<std::string, std::string, std::less<>>;

// The unsigned case is tested first because a huge value read as signed could wrap into range:
// 18446744073709551615 would look like -1. 2147483647 passes, 2147483648 does not, and a float
// such as 1.0 is refused.
bool fitsInt(const json& v) {
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
    return v.is_number_integer() && v.get<std::int64_t>() >= INT_MIN && v.get<std::int64_t>() <= INT_MAX;
}

// Fills the maps with every key of a parsed file that reads correctly; what
// was dropped, in words, one entry each.
std::vector<std::string> readStore(const json& doc, Ints& ints, Texts& texts) {
    std::vector<std::string> dropped;
    if (!doc.is_object()) return {"the top level is not an object"};
    for (const auto& [member, value] : doc.items()) {
        if (member != "ints" && member != "texts") dropped.push_back("unexpected member \"" + member + "\"");
        else if (!value.is_object()) dropped.push_back("\"" + member + "\" is not an object");
    }
    // Ints are read before texts, so a key present in both keeps its int and the text is reported
    // as dropped. A text whose int twin was rejected is still kept, since only accepted ints are
    // in the map by then.
    if (const auto it = doc.find("ints"); it != doc.end() && it->is_object()) {
        for (const auto& [key, value] : it->items()) {
            if (fitsInt(value)) ints.emplace(key, value.get<int>());
            else dropped.push_back("ints: \"" + key + "\" is not a 32-bit integer");
        }
    }
    if (const auto it = doc.find("texts"); it != doc.end() && it->is_object()) {
        for (const auto& [key, value] : it->items()) {
            if (!value.is_string()) dropped.push_back("texts: \"" + key + "\" is not a string");
            else if (ints.count(key) != 0) dropped.push_back("texts: \"" + key + "\" is also an int");
            else texts.emplace(key, value.get<std::string>());
        }
    }
    return dropped;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "; ") + p;
    return out;
}

// write() may take fewer bytes than asked, so the loop advances by what was accepted: 100 bytes
// with 60 taken leaves 40 for the next call. On false, errno still describes the failed write.
bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// If lock() throws, the destructor does not run, so a refused store neither reads nor writes the
// file.
FilePreferences::FilePreferences(fs::path file, sh::Log& log) : file_(std::move(file)), log_(log) {
    lock();
    removeStaleTemporaries();
    load();
    if (dirty_) commit();  // what was carried over from a damaged file
}

// The commit comes before the close, because closing the descriptor gives up the lock and another
// process could then open the store.
FilePreferences::~FilePreferences() {
    commit();
    if (lockFd_ >= 0) ::close(lockFd_);
}

void FilePreferences::lock() {
    const fs::path dir = folderOf(file_);
    std::error_code ec;
    fs::create_directories(dir, ec);
    // A folder that cannot be opened cannot be written either: nothing to guard.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // LOCK_NB makes a held lock fail at once instead of hanging the start-up.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw StoreInUse("another copy of the game is using the preference store in " + dir.string() +
                             "; close it first");
        return;  // a file system without locks: go on as a single copy
    }
    // The descriptor stays open for the life of the store, since the lock lasts only as long as it
    // does.
    lockFd_ = fd;
}

void FilePreferences::removeStaleTemporaries() {
    // Only with the lock held: then no other process can be writing one.
    if (lockFd_ < 0) return;
    const std::string prefix = temporaryPrefix(file_);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(file_), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // For "preferences.json" this matches "preferences.json.tmp" and
        // "preferences.json.tmp-812-3", but not "preferences.json.tmpl" or the ".damaged-" copies.
        if (name == prefix || name.rfind(prefix + "-", 0) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

// A missing file is a normal first start: the maps stay empty, nothing is logged and nothing is
// marked for saving.
void FilePreferences::load() {
    bool missing = false;
    std::string error, text;
    if (!readRegularFile(file_.string(), text, error, missing)) {
        if (missing) return;
        return keepAside("cannot be read (" + error + ")", "");
    }
    StoreContents read = parseStoreText(text);
    ints_ = std::move(read.ints);
    texts_ = std::move(read.texts);
    if (read.problem.empty()) return;
    const std::size_t kept = ints_.size() + texts_.size();
    // Set before keepAside(), which clears it again if the damaged file cannot be moved. With no
    // keys kept it stays false, so no empty store is written.
    dirty_ = kept > 0;
    keepAside(read.problem, kept == 0 ? "" : "kept the " + std::to_string(kept) + " keys that read correctly");
}

StoreContents parseStoreText(const std::string& text) {
    StoreContents out;
    if (const std::string deep = nestingProblem(text); !deep.empty()) {
        out.problem = "is not valid JSON (" + deep + ")";
        return out;
    }
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        out.problem = std::string("is not valid JSON (") + e.what() + ")";
        return out;
    }
    // Keys that read correctly are already in `out` even when a problem is reported, so callers
    // must look at both.
    const std::vector<std::string> dropped = readStore(doc, out.ints, out.texts);
    if (!dropped.empty()) out.problem = "is not a preference store (" + joined(dropped) + ")";
    return out;
}

void FilePreferences::keepAside(const std::string& reason, const std::string& kept) {
    // "2024-03-05 14:07:09" -> "20240305-140709"
    std::string stamp;
    for (char c : formatMoment(EngineCalendar::systemNow())) {
        if (c == ' ')
            stamp += '-';
        else if (c != '-' && c != ':')
            stamp += c;
    }
    fs::path base = file_;
    base += ".damaged-" + stamp;
    fs::path aside = base;
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link also counts as taken; rename
    // would otherwise replace it. A second file in the same second gets "-2", the next "-3".
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = base;
        aside += "-" + std::to_string(n);
    }
    const std::string start = kept.empty() ? "starting with an empty store" : kept;
    fs::rename(file_, aside, ec);
    if (ec) {
        dirty_ = false;  // the carried-over keys do not overwrite the original unasked
        log_.write("preferences: " + file_.string() + " " + reason + "; could not move it to " +
                   aside.string() + " (" + ec.message() + "); " + start);
        return;
    }
    log_.write("preferences: " + file_.string() + " " + reason + "; kept aside as " + aside.string() + "; " +
               start);
}

// A key held as a text counts as absent here and yields the fallback; nothing is converted.
int FilePreferences::getInt(std::string_view key, int fallback) const {
    const auto it = ints_.find(key);
    return it == ints_.end() ? fallback : it->second;
}

void FilePreferences::setInt(std::string_view key, int value) {
    // Keeps a key in at most one map. After dropping a text the code goes on to store the int;
    // only an int with the same value returns early, leaving dirty_ alone.
    if (const auto it = texts_.find(key); it != texts_.end()) texts_.erase(it);
    else if (const auto same = ints_.find(key); same != ints_.end() && same->second == value) return;  // nothing to save
    ints_.insert_or_assign(std::string(key), value);
    dirty_ = true;
}

std::string FilePreferences::getString(std::string_view key, std::string_view fallback) const {
    const auto it = texts_.find(key);
    return it == texts_.end() ? std::string(fallback) : it->second;
}

void FilePreferences::setString(std::string_view key, std::string_view value) {
    if (const auto it = ints_.find(key); it != ints_.end()) ints_.erase(it);
    else if (const auto same = texts_.find(key); same != texts_.end() && same->second == value) return;
    texts_.insert_or_assign(std::string(key), std::string(value));
    dirty_ = true;
}

void FilePreferences::removeKey(std::string_view key) {
    const bool had = ints_.erase(std::string(key)) + texts_.erase(std::string(key)) > 0;
    if (had) dirty_ = true;  // committed with the frame's other writes
}

bool FilePreferences::hasKey(std::string_view key) const {
    return ints_.find(key) != ints_.end() || texts_.find(key) != texts_.end();
}

json FilePreferences::snapshot() const {
    // Starts as an explicit object so that an empty map is written as {} and not null, which
    // readStore() would report as damage.
    json ints = json::object();
    for (const auto& [key, value] : ints_) ints[key] = value;
    json texts = json::object();
    for (const auto& [key, value] : texts_) texts[key] = value;
    return json{{"ints", std::move(ints)}, {"texts", std::move(texts)}};
}

bool FilePreferences::commit() {
    if (!dirty_) return true;
    // Bytes that are not UTF-8 cannot go into JSON; they are written as U+FFFD
    // rather than making the file unreadable.
    std::string text = snapshot().dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    // Writes that came back to what the last durable save holds (a value set
    // and set back within a frame) need no save: the file already holds them.
    if (text == durable_ && lastFailure_.empty()) {
        dirty_ = false;
        return true;
    }
    const fs::path dir = folderOf(file_);
    // The temporary file sits in the store's own folder because rename cannot cross file systems.
    // Process 812 on its first save uses "preferences.json.tmp-812-1".
    fs::path tmp = dir / temporaryPrefix(file_);
    tmp += "-" + std::to_string(::getpid()) + "-" + std::to_string(++saves_);
    // Leaves dirty_ set so the next commit tries again. The same problem repeated each frame is
    // logged once; a different one is logged anew.
    auto fail = [&](const std::string& problem) {
        if (problem != lastFailure_)
            log_.write("preferences: could not save " + file_.string() + " (" + problem +
                       "); the file keeps its previous contents");
        lastFailure_ = problem;
        return false;
    };

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("cannot create " + dir.string() + ": " + ec.message());

    // O_EXCL refuses a name that already exists, so the save cannot write into someone else's file
    // or through a link.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return fail("cannot create a temporary file in " + dir.string() + ": " + errnoText());
    // The data must reach the disk before the rename; otherwise a power cut could leave the
    // store's name on an incomplete file.
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
        const std::string problem = "cannot write a temporary file in " + dir.string() + ": " + errnoText();
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(problem);
    }
    // Some file systems report a write error only at close, so this is checked while the old store
    // is still in place.
    if (::close(fd) != 0) {
        const std::string problem = "cannot write a temporary file in " + dir.string() + ": " + errnoText();
        ::unlink(tmp.c_str());
        return fail(problem);
    }
    // The switch happens in one step: a reader sees either the whole old file or the whole new
    // one.
    if (::rename(tmp.c_str(), file_.c_str()) != 0) {
        const std::string problem = "cannot replace it: " + errnoText();
        ::unlink(tmp.c_str());
        return fail(problem);
    }
    dirty_ = false;
    if (!lastFailure_.empty()) log_.write("preferences: saved " + file_.string() + " again");
    lastFailure_.clear();

    // Without this the rename itself may not survive a power cut.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dirFd >= 0 && ::fsync(dirFd) == 0;
    // After a failed folder sync durable_ is cleared, so the next dirty commit writes again even
    // if its text is the same.
    durable_ = synced ? std::move(text) : std::string();
    if (!synced)
        log_.write("preferences: saved " + file_.string() + " but could not sync " + dir.string() +
                   " (" + errnoText() + "); the change may not survive a power cut");
    if (dirFd >= 0) ::close(dirFd);
    return true;
}

fs::path defaultPreferencesPath() {
    const fs::path tail = fs::path("springhare") / "preferences.json";
    // Relative values are invalid by the XDG rules and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return fs::path(xdg) / tail;
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the user's password entry, and without one to the
    // working directory.
    if (home == nullptr || home[0] == '\0') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw != nullptr ? pw->pw_dir : ".";
    }
    return fs::path(home) / ".local" / "share" / tail;
}

}  // namespace sh::engine
