#include "web_preferences.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "browser.h"
#include "engine/calendar.h"
#include "engine/preferences.h"

namespace sh::engine::web {

using nlohmann::json;

WebPreferences::WebPreferences(std::string key, sh::Log& log) : key_(std::move(key)), log_(log) { load(); }

void WebPreferences::load() {
    char error[64] = {0};
    char* raw = sh_js_store_get(key_.c_str(), error);
    if (!raw) {
        if (error[0]) log_.write("Preferences: the browser's storage cannot be read (" + std::string(error) +
                                 "); playing with defaults, and nothing will be kept");
        return;
    }
    const std::string text = raw;
    std::free(raw);
    // Read as the desktop reads its file: a damaged store keeps every key that still reads correctly.
    StoreContents read = parseStoreText(text);
    ints_ = std::move(read.ints);
    texts_ = std::move(read.texts);
    if (read.problem.empty()) return;
    const std::size_t kept = ints_.size() + texts_.size();
    // The carried-over keys replace the original only once it is safe beside it.
    if (keepAside(text, read.problem, kept) && kept > 0) save();
}

bool WebPreferences::keepAside(const std::string& text, const std::string& reason, std::size_t kept) {
    std::string stamp;
    for (char c : formatMoment(EngineCalendar::systemNow())) {
        if (c == ' ') stamp += '-';
        else if (c != '-' && c != ':') stamp += c;
    }
    const std::string base = key_ + ".damaged-" + stamp;
    std::string aside = base;
    // A second damage within the same second must not overwrite the first copy.
    for (int n = 2;; ++n) {
        char probe[64] = {0};
        char* taken = sh_js_store_get(aside.c_str(), probe);
        if (!taken) break;
        std::free(taken);
        aside = base + "-" + std::to_string(n);
    }
    char error[128] = {0};
    const bool done = sh_js_store_set(aside.c_str(), text.c_str(), error);
    log_.write("Preferences: the store in localStorage[\"" + key_ + "\"] " + reason + "; " +
               (done ? "kept aside as \"" + aside + "\"" : "it could not be kept aside (" + std::string(error) + ")") +
               "; " + (kept == 0 ? std::string("starting with defaults")
                                 : "kept the " + std::to_string(kept) + " keys that read correctly"));
    return done;
}

void WebPreferences::save() {
    json ints = json::object(), texts = json::object();
    for (const auto& [k, v] : ints_) ints[k] = v;
    for (const auto& [k, v] : texts_) texts[k] = v;
    // As the desktop store: bytes that are not UTF-8 are written as U+FFFD rather than throwing.
    const std::string text = json{{"ints", ints}, {"texts", texts}}.dump(-1, ' ', false, json::error_handler_t::replace);
    char error[128] = {0};
    if (sh_js_store_set(key_.c_str(), text.c_str(), error)) {
        refused_ = false;
    } else if (!refused_) {
        // Once until a write succeeds again: a full storage refuses every write.
        refused_ = true;
        log_.write("Preferences: the browser refused the write (" + std::string(error) + "); kept for this run only");
    }
}

int WebPreferences::getInt(std::string_view key, int fallback) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? fallback : it->second;
}

void WebPreferences::setInt(std::string_view key, int value) {
    texts_.erase(std::string(key));
    ints_[std::string(key)] = value;
    save();
}

std::string WebPreferences::getString(std::string_view key, std::string_view fallback) const {
    auto it = texts_.find(key);
    return it == texts_.end() ? std::string(fallback) : it->second;
}

void WebPreferences::setString(std::string_view key, std::string_view value) {
    ints_.erase(std::string(key));
    texts_[std::string(key)] = std::string(value);
    save();
}

bool WebPreferences::hasKey(std::string_view key) const { return ints_.count(key) || texts_.count(key); }

}  // namespace sh::engine::web
