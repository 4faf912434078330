#pragma once
// The preference store, kept in one JSON file. Writes are seen at once in
// memory; the host commits them to disk once a frame as one atomic, durable
// save (and at once on pause, scene change and quit).
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/services.h"

namespace sh::engine {

/// Another running copy of the game holds the store.
class StoreInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// File form: {"ints": {key: int}, "texts": {key: string}}. A key holds one
/// kind; setting the other kind replaces it.
///
/// One process at a time: the store locks its folder while it is open, and a
/// second store on the same folder throws StoreInUse.
class FilePreferences final : public sh::Preferences {
public:
    /// Loads `file` if present. A file that cannot be read, is not a regular
    /// file or is not a store is renamed to "<file>.damaged-<UTC
    /// yyyymmdd-hhmmss>" (with "-N" when taken) and logged in one line; every
    /// key in it that still reads correctly is carried over and saved at once.
    FilePreferences(std::filesystem::path file, sh::Log& log);
    /// Commits what is pending.
    ~FilePreferences() override;
    FilePreferences(const FilePreferences&) = delete;
    FilePreferences& operator=(const FilePreferences&) = delete;

    int getInt(std::string_view key, int fallback = 0) const override;
    /// Set in memory at once; on disk at the next commit().
    void setInt(std::string_view key, int value) override;
    std::string getString(std::string_view key, std::string_view fallback = "") const override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    /// Forgets the key, of either kind (the game itself never does).
    void removeKey(std::string_view key);

    /// Writes every pending change as one save: a temporary file of its own,
    /// fsync, rename over the store, fsync of the folder. True when the file
    /// holds every write made so far. A failure is logged once (until a save
    /// succeeds again), leaves the file as it was and keeps the changes
    /// pending for the next commit.
    bool commit();
    /// Writes not yet on disk.
    bool pending() const { return dirty_; }

    const std::filesystem::path& path() const { return file_; }
    /// The store in the file's shape.
    nlohmann::json snapshot() const;

private:
    void lock();
    void removeStaleTemporaries();
    void load();
    void keepAside(const std::string& reason, const std::string& kept);

    std::filesystem::path file_;
    sh::Log& log_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, std::string, std::less<>> texts_;
    int lockFd_ = -1;
    bool dirty_ = false;
    unsigned long saves_ = 0;
    std::string lastFailure_;
    std::string durable_;  // the bytes of this store's last save whose folder sync succeeded
};

/// A store's text as FilePreferences reads it: every key that reads
/// correctly, and `problem` saying why the text is not a whole store ("is not
/// valid JSON (...)", "is not a preference store (...)"), empty when it is.
/// The phone build's store reads its text with it too.
struct StoreContents {
    std::map<std::string, int, std::less<>> ints;
    std::map<std::string, std::string, std::less<>> texts;
    std::string problem;
};
StoreContents parseStoreText(const std::string& text);

/// $XDG_DATA_HOME/springhare/preferences.json, else
/// $HOME/.local/share/springhare/preferences.json.
std::filesystem::path defaultPreferencesPath();

}  // namespace sh::engine
