#pragma once
// A quicker reader for the JSON files a load reads (scenes, prefabs,
// controllers): the same document nlohmann's parser builds, for the plain
// text those files hold, at several times its speed.
#include <string_view>

#include <nlohmann/json.hpp>

namespace sh::engine {

/// Parses `text` into `out` exactly as nlohmann::json::parse(text) would, or
/// returns false (with `out` unspecified) and leaves it to that parser, which
/// then gives the result or the error with its own message. False for every
/// syntax error, and also for what this reader does not take on: a key that
/// appears twice in one object, a \u escape, a byte-order mark, an integer
/// beyond 64 bits, a number beyond a double, nesting deeper than `maxDepth`.
bool parseJsonFast(std::string_view text, nlohmann::json& out, int maxDepth = 256);

}  // namespace sh::engine
