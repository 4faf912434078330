#pragma once
// Scenes as the loader first built them, kept so that loading the same file
// again copies plain objects instead of reading, parsing and checking JSON.
// A kept scene holds the bytes of every file it was built from (the scene and
// its prefabs) and is used only while each of them still reads the same.
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "objects.h"

namespace sh::engine {

class Runtime;

/// The whole content of a file; false if it cannot be read.
bool readFileBytes(const std::filesystem::path& file, std::string& out);

class SceneCache {
public:
    explicit SceneCache(std::size_t capacity = 8) : capacity_(capacity) {}
    SceneCache(const SceneCache&) = delete;
    SceneCache& operator=(const SceneCache&) = delete;

    /// Keeps a copy of a scene the loader has just built from `sources`
    /// (`store`: every object of the scene, templates too, in creation order),
    /// from its second build on: a scene loaded once, as each try of a solver
    /// or a session's first level, does not pay for a copy it never uses.
    void keep(Runtime& rt, const std::string& file,
              const std::vector<std::pair<std::filesystem::path, std::string>>& sources,
              const std::vector<std::unique_ptr<ObjectImpl>>& store,
              const std::map<std::string, ObjectImpl*>& templates);
    /// Builds the kept copy of `file` into the runtime's empty scene, as the
    /// loader would, and fills `templates`. False, with nothing built, when no
    /// copy is kept or one of its files has changed.
    bool restore(Runtime& rt, const std::string& file, std::map<std::string, ObjectImpl*>& templates);
    void clear() {
        entries_.clear();
        builtOnce_.clear();
    }

private:
    struct Entry {
        std::string file;
        std::vector<std::pair<std::filesystem::path, std::string>> sources;  // path, bytes
        std::vector<std::unique_ptr<ObjectImpl>> objects;                   // creation order
        std::vector<std::pair<std::string, std::size_t>> templates;          // prefab file, root index
    };

    std::size_t capacity_;
    std::list<Entry> entries_;  // most recently used first
    std::set<std::string> builtOnce_;  // scene files built before
};

}  // namespace sh::engine
