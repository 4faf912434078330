#include "engine/preferences.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/calendar.h"

namespace sh::engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string errnoText() { return std::strerror(errno); }

// The temporary file of a write in progress. A fixed name, so a write cut
// short leaves at most one stray file, which the next open removes.
fs::path temporaryPath(const fs::path& file) {
    fs::path tmp = file;
    tmp += ".tmp";
    return tmp;
}

// Reads the whole file; an empty optional with `error` set when it cannot.
// A missing file (or missing directory) is not an error: `missing` is set.
std::optional<std::string> readWhole(const fs::path& file, bool& missing, std::string& error) {
    missing = false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            missing = true;
        else
            error = errnoText();
        return std::nullopt;
    }
    std::string text;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errnoText();
            ::close(fd);
            return std::nullopt;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// Fills the maps from a parsed file; the problem when it is not a store.
std::string readStore(const json& doc, std::map<std::string, int, std::less<>>& ints,
                      std::map<std::string, std::string, std::less<>>& texts) {
    if (!doc.is_object()) return "the top level is not an object";
    for (const auto& [member, value] : doc.items()) {
        if (member != "ints" && member != "texts") return "unexpected member \"" + member + "\"";
        if (!value.is_object()) return "\"" + member + "\" is not an object";
    }
    if (const auto it = doc.find("ints"); it != doc.end()) {
        for (const auto& [key, value] : it->items()) {
            const bool fits = value.is_number_unsigned()
                                  ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                                  : value.is_number_integer() && value.get<std::int64_t>() >= INT_MIN &&
                                        value.get<std::int64_t>() <= INT_MAX;
            if (!fits) return "ints: \"" + key + "\" is not a 32-bit integer";
            ints.emplace(key, value.get<int>());
        }
    }
    if (const auto it = doc.find("texts"); it != doc.end()) {
        for (const auto& [key, value] : it->items()) {
            if (!value.is_string()) return "texts: \"" + key + "\" is not a string";
            if (ints.count(key) != 0) return "\"" + key + "\" is both an int and a text";
            texts.emplace(key, value.get<std::string>());
        }
    }
    return {};
}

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

FilePreferences::FilePreferences(fs::path file, sh::Log& log) : file_(std::move(file)), log_(log) {
    load();
}

void FilePreferences::load() {
    std::error_code ignored;
    fs::remove(temporaryPath(file_), ignored);

    bool missing = false;
    std::string error;
    const std::optional<std::string> text = readWhole(file_, missing, error);
    if (missing) return;
    if (!text) return keepAside("cannot be read (" + error + ")");

    json doc;
    try {
        doc = json::parse(*text);
    } catch (const json::exception& e) {
        return keepAside(std::string("is not valid JSON (") + e.what() + ")");
    }
    const std::string problem = readStore(doc, ints_, texts_);
    if (!problem.empty()) keepAside("is not a preference store (" + problem + ")");
}

void FilePreferences::keepAside(const std::string& reason) {
    ints_.clear();
    texts_.clear();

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
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = base;
        aside += "-" + std::to_string(n);
    }
    fs::rename(file_, aside, ec);
    if (ec) {
        log_.write("preferences: " + file_.string() + " " + reason + "; could not move it to " +
                   aside.string() + " (" + ec.message() + "); starting with an empty store");
        return;
    }
    log_.write("preferences: " + file_.string() + " " + reason + "; kept aside as " +
               aside.string() + "; starting with an empty store");
}

int FilePreferences::getInt(std::string_view key, int fallback) const {
    const auto it = ints_.find(key);
    return it == ints_.end() ? fallback : it->second;
}

void FilePreferences::setInt(std::string_view key, int value) {
    if (const auto it = texts_.find(key); it != texts_.end()) texts_.erase(it);
    ints_.insert_or_assign(std::string(key), value);
    save();
}

std::string FilePreferences::getString(std::string_view key, std::string_view fallback) const {
    const auto it = texts_.find(key);
    return it == texts_.end() ? std::string(fallback) : it->second;
}

void FilePreferences::setString(std::string_view key, std::string_view value) {
    if (const auto it = ints_.find(key); it != ints_.end()) ints_.erase(it);
    texts_.insert_or_assign(std::string(key), std::string(value));
    save();
}

void FilePreferences::removeKey(std::string_view key) {
    const bool had = ints_.erase(std::string(key)) + texts_.erase(std::string(key)) > 0;
    if (had) save();
}

bool FilePreferences::hasKey(std::string_view key) const {
    return ints_.find(key) != ints_.end() || texts_.find(key) != texts_.end();
}

json FilePreferences::snapshot() const {
    json ints = json::object();
    for (const auto& [key, value] : ints_) ints[key] = value;
    json texts = json::object();
    for (const auto& [key, value] : texts_) texts[key] = value;
    return json{{"ints", std::move(ints)}, {"texts", std::move(texts)}};
}

void FilePreferences::save() {
    // Bytes that are not UTF-8 cannot go into JSON; they are written as U+FFFD
    // rather than making the file unreadable.
    const std::string text = snapshot().dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    const fs::path tmp = temporaryPath(file_);
    const fs::path dir = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    auto fail = [&](const std::string& problem) {
        log_.write("preferences: could not save " + file_.string() + " (" + problem +
                   "); the file keeps its previous contents");
    };

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("cannot create " + dir.string() + ": " + ec.message());

    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + tmp.string() + ": " + errnoText());
    if (!writeAll(fd, text) || ::fsync(fd) != 0) {
        const std::string problem = "cannot write " + tmp.string() + ": " + errnoText();
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(problem);
    }
    if (::close(fd) != 0) {
        const std::string problem = "cannot write " + tmp.string() + ": " + errnoText();
        ::unlink(tmp.c_str());
        return fail(problem);
    }
    if (::rename(tmp.c_str(), file_.c_str()) != 0) {
        const std::string problem = "cannot replace it: " + errnoText();
        ::unlink(tmp.c_str());
        return fail(problem);
    }

    // Without this the rename itself may not survive a power cut.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0)
        log_.write("preferences: saved " + file_.string() + " but could not sync " + dir.string() +
                   " (" + errnoText() + "); the change may not survive a power cut");
    if (dirFd >= 0) ::close(dirFd);
}

fs::path defaultPreferencesPath() {
    const fs::path tail = fs::path("springhare") / "preferences.json";
    // Relative values are invalid by the XDG rules and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return fs::path(xdg) / tail;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw != nullptr ? pw->pw_dir : ".";
    }
    return fs::path(home) / ".local" / "share" / tail;
}

}  // namespace sh::engine
