#pragma once
// Scene and prefab files: JSON descriptions of object trees.
#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>

#include "runtime.h"

namespace sh::engine {

/// Whether content/FOLDER/NAME.EXT exists (names never climb out of the folder).
bool assetExists(const std::filesystem::path& contentDir, const std::string& folder, const std::string& name,
                 const char* ext);

/// content/build.json: build index -> scene file (relative to content/).
std::map<int, std::string> readBuildList(const std::filesystem::path& contentDir);
/// The same for any build list file.
std::map<int, std::string> readBuildListFile(const std::filesystem::path& file);
/// The same for a build list's bytes, already read from `file`.
std::map<int, std::string> readBuildListText(const std::filesystem::path& file, const std::string& bytes);

/// Builds the objects of a scene file into the runtime's (empty) scene.
void loadSceneFile(Runtime& rt, const std::filesystem::path& file);
/// Builds a prefab (relative to content/) as a template for copies; returns its root.
ObjectImpl& loadPrefabTemplate(Runtime& rt, const std::string& file);

/// Copies the components of one object onto a fresh one (everything but behaviours).
void copyComponents(Runtime& rt, ObjectImpl& src, ObjectImpl& dst);
/// Gives every copy fresh behaviours with the original's public field values;
/// references into the copied tree point at the copies.
void copyBehaviours(Runtime& rt, const CopyMap& map);

/// Checks every scene of the build list, every prefab and animator controller and
/// every asset they name, without running anything. Prints the first problem to
/// `out` and returns false, or returns true.
bool validateContent(const std::filesystem::path& contentDir, std::ostream& out);

}  // namespace sh::engine
