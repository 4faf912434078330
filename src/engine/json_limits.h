#pragma once
// Limits on JSON read from outside files, checked on the text before it is
// parsed: the JSON library copies and compares values recursively, so a deep
// enough nesting would overflow the stack.
#include <cstddef>
#include <string>
#include <string_view>

namespace sh::engine {

/// Deeper than any content file needs (a scene's object tree included).
constexpr int kMaxJsonDepth = 256;
/// Bigger than any content file or save; a larger one is refused unread.
constexpr std::size_t kMaxFileBytes = 64u << 20;

/// Empty when `text` nests arrays and objects at most `maxDepth` deep;
/// otherwise what is wrong and where ("nested deeper than 256 levels at byte 300").
std::string nestingProblem(std::string_view text, int maxDepth = kMaxJsonDepth);

/// Reads a regular file whole, without blocking on FIFOs or devices and at
/// most `limit` bytes. Empty with `error` set when it cannot; `missing` when
/// the file (or its folder) does not exist; `*notRegular`, when given, when it
/// is there but not a regular file (a folder, a FIFO...).
bool readRegularFile(const std::string& path, std::string& text, std::string& error, bool& missing,
                     std::size_t limit = kMaxFileBytes, bool* notRegular = nullptr);

}  // namespace sh::engine
