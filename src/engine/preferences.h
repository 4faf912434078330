#pragma once
// The preference store, kept in one JSON file and rewritten atomically on
// every change.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/services.h"

namespace sh::engine {

/// File form: {"ints": {key: int}, "texts": {key: string}}. A key holds one
/// kind; setting the other kind replaces it.
class FilePreferences final : public sh::Preferences {
public:
    /// Loads `file` if present. A file that cannot be read or is not a store
    /// is renamed to "<file>.damaged-<UTC yyyymmdd-hhmmss>" (with "-N" when
    /// taken), logged, and the store starts empty.
    FilePreferences(std::filesystem::path file, sh::Log& log);

    int getInt(std::string_view key, int fallback = 0) const override;
    /// Writes the whole store to disk before returning. A failed write is
    /// logged and leaves the file as it was; the value stays set in memory.
    void setInt(std::string_view key, int value) override;
    std::string getString(std::string_view key, std::string_view fallback = "") const override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    /// Forgets the key, of either kind (the game itself never does).
    void removeKey(std::string_view key);

    const std::filesystem::path& path() const { return file_; }
    /// The store in the file's shape.
    nlohmann::json snapshot() const;

private:
    void load();
    void keepAside(const std::string& reason);
    void save();

    std::filesystem::path file_;
    sh::Log& log_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, std::string, std::less<>> texts_;
};

/// $XDG_DATA_HOME/springhare/preferences.json, else
/// $HOME/.local/share/springhare/preferences.json.
std::filesystem::path defaultPreferencesPath();

}  // namespace sh::engine
