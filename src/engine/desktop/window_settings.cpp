/*
 * Finds, reads and writes the small JSON file that holds the window's size and fullscreen flag.
 * Loading passes the file's text to parseWindowSettings, which checks the nesting, parses, and
 * lets problemWith judge the document. The first problem found travels back as a string and ends
 * as one log line plus the defaults, so settings are taken whole or not at all. Saving goes
 * through a temporary file beside the target.
 */
#include "window_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/json_limits.h"

namespace sh::engine::desktop {

namespace fs = std::filesystem;
using nlohmann::json;

fs::path windowSettingsPath() {
    const fs::path tail = fs::path("springhare") / "window.json";
    // Relative values are invalid by the XDG rules and are ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') return fs::path(xdg) / tail;
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the user's password entry, and to the current directory
    // when there is none.
    if (home == nullptr || home[0] == '\0') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw != nullptr ? pw->pw_dir : ".";
    }
    return fs::path(home) / ".config" / tail;
}

namespace {

/// Empty when the document is a whole, sound settings object.
std::string problemWith(const json& doc, WindowSettings& out) {
    if (!doc.is_object()) return "expected {\"width\": W, \"height\": H, \"fullscreen\": true or false}";
    // Together with the presence checks below, this leaves exactly three keys in a sound document.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "width" && it.key() != "height" && it.key() != "fullscreen") return "unknown key '" + it.key() + "'";
    for (const char* side : {"width", "height"}) {
        // contains comes first because operator[] on a const json must not be given a missing key.
        // 1280.0 is refused too: the library holds it as a float.
        if (!doc.contains(side) || !doc[side].is_number_integer()) return std::string("no whole number '") + side + "'";
        // Compared as long long before the narrowing to int below, so 5000000000 is refused as out
        // of range.
        const auto v = doc[side].get<long long>();
        if (v < kMinWindowSide || v > kMaxWindowSide)
            return std::string("'") + side + "' " + std::to_string(v) + " is not " + std::to_string(kMinWindowSide) +
                   " to " + std::to_string(kMaxWindowSide);
    }
    if (!doc.contains("fullscreen") || !doc["fullscreen"].is_boolean()) return "no true or false 'fullscreen'";
    // Reached only when every check has passed: a refused document leaves `out` as it was.
    out.width = doc["width"].get<int>();
    out.height = doc["height"].get<int>();
    out.fullscreen = doc["fullscreen"].get<bool>();
    return {};
}

}  // namespace

std::optional<WindowSettings> parseWindowSettings(std::string_view text, const WindowSettings& defaults,
                                                  std::string& problem) {
    // The nesting limit of every reader of outside files (engine/json_limits.h).
    if (std::string deep = nestingProblem(text); !deep.empty()) return problem = "not valid JSON (" + deep + ")", std::nullopt;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        return problem = std::string("not valid JSON (") + e.what() + ")", std::nullopt;
    }
    WindowSettings s = defaults;
    // On success this also empties whatever message `problem` held before.
    if (problem = problemWith(doc, s); !problem.empty()) return std::nullopt;
    return s;
}

WindowSettings loadWindowSettings(const fs::path& file, const WindowSettings& defaults,
                                  const std::function<void(const std::string&)>& log) {
    auto damaged = [&](const std::string& problem) {
        if (log) log("window settings: " + file.string() + ": " + problem + "; using the defaults");
        return defaults;
    };
    std::string text, error, problem;
    bool missing = false;
    // An absent file stays silent; one that could not be read is logged.
    if (!readRegularFile(file.string(), text, error, missing)) return missing ? defaults : damaged(error);
    if (auto s = parseWindowSettings(text, defaults, problem)) return *s;
    return damaged(problem);
}

bool saveWindowSettings(const fs::path& file, const WindowSettings& s, std::string& error) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) return error = "cannot create " + file.parent_path().string() + ": " + ec.message(), false;
    // In the target's own directory, so the rename stays on one file system; the process id keeps
    // two processes from sharing a temporary file.
    const fs::path tmp = file.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << json{{"width", s.width}, {"height", s.height}, {"fullscreen", s.fullscreen}}.dump(2) << "\n";
        // Closing flushes the buffer, so a write error such as a full disk may show only now; the
        // test must come after it.
        out.close();
        if (!out) {
            fs::remove(tmp, ec);
            return error = "cannot write " + tmp.string(), false;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return error = "cannot replace " + file.string() + ": " + ec.message(), false;
    }
    return true;
}

}  // namespace sh::engine::desktop
