#pragma once
// A quicker reader for the JSON files a load reads (scenes, prefabs,
// controllers): the same document the library's parser builds, for the plain
// text those files hold, at several times its speed.
#include <string_view>

#include <nlohmann/json.hpp>

#include "content_json.h"

namespace sh::engine {

/// Parses `text` into `out` exactly as ContentJson::parse(text) would, or
/// returns false (with `out` unspecified) and leaves it to that parser, which
/// then gives the result or the error with its own message. False for every
/// syntax error, and also for what this reader does not take on: a key that
/// appears twice in one object, a \u escape, a byte-order mark, an integer
/// beyond 64 bits, a number beyond a double, nesting deeper than `maxDepth`.
bool parseJsonFast(std::string_view text, ContentJson& out, int maxDepth = 256);

/// Empties a document from its leaves up. The library's destructor first moves
/// every value of a tree onto a stack of its own, which costs a large document
/// more than its parse; emptied this way, each container it frees is empty.
void dismantleJson(ContentJson& doc);

/// The member `key` of an object, or null when it has none or `obj` is not an
/// object: what obj.find(key) finds, without the library's detour through
/// iterators and C strings measured on every comparison.
inline const ContentJson* findMember(const ContentJson& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    const auto& members = obj.get_ref<const ContentJson::object_t&>();
    const auto it = members.find(key);
    return it == members.end() ? nullptr : &it->second;
}

}  // namespace sh::engine
