#pragma once
// Parses of content files shared by every runtime of the process (the game's
// scenes, a solver's thousands of hosts): a file is parsed again only when
// its bytes change.
#include <filesystem>
#include <memory>
#include <string>

#include "content_json.h"

namespace sh::engine {

class AnimatorController;

/// Reads a JSON content file into `bytes` and returns its parse, made now or
/// taken from an earlier read of the same bytes. Throws LoadError naming the
/// file when it cannot be read or is not JSON.
std::shared_ptr<const ContentJson> parsedContentFile(const std::filesystem::path& file, std::string& bytes);
/// The parse of `bytes`, already read from `file`.
std::shared_ptr<const ContentJson> parsedContentText(const std::filesystem::path& file, const std::string& bytes);
/// The same, but null when the file is not there (missing, or a folder or
/// another thing that is not a regular file), for a caller that says so in
/// its own words: one open of the file, with no look-up before it.
std::shared_ptr<const ContentJson> parsedContentFileIfThere(const std::filesystem::path& file, std::string& bytes);

/// The controller in `file`, checked as AnimatorController::load checks it
/// (and throwing its errors), parsed once while the file's bytes stay the same.
std::shared_ptr<const AnimatorController> sharedController(const std::filesystem::path& file);
/// The same, but null when the file is not there, as parsedContentFileIfThere.
std::shared_ptr<const AnimatorController> sharedControllerIfThere(const std::filesystem::path& file);

/// Forgets every shared parse, so that the next load of each file reads it
/// as a freshly started process does (the benchmarks' first loads).
void dropSharedParses();

}  // namespace sh::engine
