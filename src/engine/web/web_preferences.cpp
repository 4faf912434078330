#include "web_preferences.h"

#include <climits>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "browser.h"
#include "engine/calendar.h"

namespace sh::engine::web {

using nlohmann::json;

namespace {

// The problem that keeps a parsed text from being a store, or "".
std::string readStore(const json& doc, std::map<std::string, int, std::less<>>& ints,
                      std::map<std::string, std::string, std::less<>>& texts) {
    if (!doc.is_object()) return "the top level is not an object";
    for (const auto& [member, value] : doc.items()) {
        if (member != "ints" && member != "texts") return "unexpected member \"" + member + "\"";
        if (!value.is_object()) return "\"" + member + "\" is not an object";
    }
    if (auto it = doc.find("ints"); it != doc.end())
        for (const auto& [key, value] : it->items()) {
            if (!value.is_number_integer() || value.get<std::int64_t>() < INT_MIN || value.get<std::int64_t>() > INT_MAX ||
                (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT_MAX)))
                return "ints: \"" + key + "\" is not a 32-bit integer";
            ints.emplace(key, value.get<int>());
        }
    if (auto it = doc.find("texts"); it != doc.end())
        for (const auto& [key, value] : it->items()) {
            if (!value.is_string()) return "texts: \"" + key + "\" is not a string";
            if (ints.count(key)) return "\"" + key + "\" is both an int and a text";
            texts.emplace(key, value.get<std::string>());
        }
    return {};
}

}  // namespace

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
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        return keepAside(text, std::string("is not valid JSON (") + e.what() + ")");
    }
    const std::string problem = readStore(doc, ints_, texts_);
    if (!problem.empty()) keepAside(text, "is not a preference store (" + problem + ")");
}

void WebPreferences::keepAside(const std::string& text, const std::string& reason) {
    ints_.clear();
    texts_.clear();
    std::string stamp;
    for (char c : formatMoment(EngineCalendar::systemNow())) {
        if (c == ' ') stamp += '-';
        else if (c != '-' && c != ':') stamp += c;
    }
    const std::string aside = key_ + ".damaged-" + stamp;
    char error[128] = {0};
    const bool kept = sh_js_store_set(aside.c_str(), text.c_str(), error);
    log_.write("Preferences: the store in localStorage[\"" + key_ + "\"] " + reason + "; " +
               (kept ? "kept aside as \"" + aside + "\"" : "it could not be kept aside (" + std::string(error) + ")") +
               "; starting with defaults");
}

void WebPreferences::save() {
    json ints = json::object(), texts = json::object();
    for (const auto& [k, v] : ints_) ints[k] = v;
    for (const auto& [k, v] : texts_) texts[k] = v;
    const std::string text = json{{"ints", ints}, {"texts", texts}}.dump();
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
