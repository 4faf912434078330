#include "shared_parses.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "animator.h"
#include "fast_json.h"
#include "json_limits.h"
#include "load_error.h"

namespace sh::engine {

using json = ContentJson;

namespace {

// Enough for every file of a level, the menus and a solver's levels in flight;
// the least recently used goes first.
constexpr std::size_t kKeptFiles = 32;

template <class T>
class Shared {
public:
    std::shared_ptr<const T> find(const std::string& path, const std::string& bytes) {
        std::lock_guard<std::mutex> hold(mutex_);
        auto it = files_.find(path);
        if (it == files_.end() || it->second.bytes != bytes) return nullptr;
        it->second.used = ++clock_;
        return it->second.value;
    }
    void put(const std::string& path, const std::string& bytes, std::shared_ptr<const T> value) {
        std::lock_guard<std::mutex> hold(mutex_);
        if (files_.size() >= kKeptFiles && !files_.count(path)) {
            auto oldest = files_.begin();
            for (auto it = files_.begin(); it != files_.end(); ++it)
                if (it->second.used < oldest->second.used) oldest = it;
            files_.erase(oldest);
        }
        files_[path] = {bytes, std::move(value), ++clock_};
    }
    void clear() {
        std::lock_guard<std::mutex> hold(mutex_);
        files_.clear();
    }

private:
    struct File {
        std::string bytes;
        std::shared_ptr<const T> value;
        std::uint64_t used = 0;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, File> files_;
    std::uint64_t clock_ = 0;
};

Shared<json>& documents() {
    static Shared<json> s;
    return s;
}

Shared<AnimatorController>& controllers() {
    static Shared<AnimatorController> s;
    return s;
}

}  // namespace

namespace {

/// Whether a look-up finds a regular file there. Any failure (a name too
/// long, a folder that may not be entered) is not there.
bool looksRegular(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}

enum class Read { Done, NotThere, Failed };

/// Reads `name` into `bytes`, with the reason in `error` when it fails.
/// Missing, not a regular file, or a failed open that a look-up also fails
/// (a name too long) is not there.
Read readContent(const std::string& name, std::string& bytes, std::string& error, bool& missing) {
    bool notRegular = false;
    if (readRegularFile(name, bytes, error, missing, kMaxFileBytes, &notRegular)) return Read::Done;
    return missing || notRegular || !looksRegular(name) ? Read::NotThere : Read::Failed;
}

/// Reads `name` into `bytes`; false when it is not there, a LoadError for
/// any other failure. With `orThrow`, not being there is an error too.
bool readContent(const std::string& name, std::string& bytes, bool orThrow) {
    std::string error;
    bool missing = false;
    const Read r = readContent(name, bytes, error, missing);
    if (r == Read::Done) return true;
    if (r == Read::NotThere && !orThrow) return false;
    throw LoadError(name, "", missing ? "cannot open the file" : "cannot open the file: " + error);
}

std::shared_ptr<const json> parseContent(const std::string& name, const std::string& bytes) {
    if (auto doc = documents().find(name, bytes)) return doc;
    auto doc = std::make_shared<json>();
    if (!parseJsonFast(bytes, *doc)) {
        // The library's parse, for what the quick one leaves to it and for its messages.
        if (const std::string deep = nestingProblem(bytes); !deep.empty())
            throw LoadError(name, "", "not valid JSON: " + deep);
        try {
            *doc = json::parse(bytes);
        } catch (const json::exception& e) {  // out_of_range too: a number beyond double
            throw LoadError(name, "", std::string("not valid JSON: ") + e.what());
        }
    }
    documents().put(name, bytes, doc);
    return doc;
}

std::shared_ptr<const AnimatorController> controllerOf(const std::filesystem::path& file, const std::string& name,
                                                       const std::string& bytes) {
    if (auto c = controllers().find(name, bytes)) return c;
    if (auto c = AnimatorController::fromText(bytes)) {
        controllers().put(name, bytes, c);
        return c;
    }
    json doc;
    if (!parseJsonFast(bytes, doc, kMaxJsonDepth)) return AnimatorController::load(file);  // reads it again, for its messages
    // What load() does with text that has no duplicate key and no nesting beyond its limit.
    auto c = AnimatorController::parse(doc, file.generic_string());
    dismantleJson(doc);
    controllers().put(name, bytes, c);
    return c;
}

}  // namespace

std::shared_ptr<const json> parsedContentFile(const std::filesystem::path& file, std::string& bytes) {
    const std::string name = file.string();
    readContent(name, bytes, true);
    return parseContent(name, bytes);
}

std::shared_ptr<const json> parsedContentText(const std::filesystem::path& file, const std::string& bytes) {
    return parseContent(file.string(), bytes);
}

std::shared_ptr<const json> parsedContentFileIfThere(const std::filesystem::path& file, std::string& bytes) {
    const std::string name = file.string();
    if (!readContent(name, bytes, false)) return nullptr;
    return parseContent(name, bytes);
}

std::shared_ptr<const AnimatorController> sharedController(const std::filesystem::path& file) {
    if (auto c = sharedControllerIfThere(file)) return c;
    return AnimatorController::load(file);  // its own error for a file that is not there
}

std::shared_ptr<const AnimatorController> sharedControllerIfThere(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::string bytes, error;
    bool missing = false;
    switch (readContent(name, bytes, error, missing)) {
        case Read::Done: return controllerOf(file, name, bytes);
        case Read::NotThere: return nullptr;
        case Read::Failed: break;
    }
    return AnimatorController::load(file);  // its own error
}

void dropSharedParses() {
    documents().clear();
    controllers().clear();
}

}  // namespace sh::engine
