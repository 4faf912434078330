#pragma once
// The document type of content files (scenes, prefabs, controllers): the
// library's JSON value with its objects, arrays and texts taken from a pool of
// small blocks. A cold level load builds some twenty thousand of them, and
// the general heap spent more on them than the parse itself.
#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sh::engine {

namespace json_pool {

/// Blocks up to this size come from the pool; larger ones from operator new.
constexpr std::size_t kLargest = 256;

/// A block of at least `bytes`, aligned for any type the documents hold.
void* take(std::size_t bytes);
/// Returns a block from take() of the same size, from any thread.
void give(void* block, std::size_t bytes) noexcept;

}  // namespace json_pool

/// Each thread keeps free lists of its own, so taking and giving lock
/// nothing; a thread that ends hands its lists to the next one to need them.
/// The pool's memory is kept for reuse, never given back to the system.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(json_pool::take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { json_pool::give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

/// Orders member names as std::less<> does (byte by byte, as unsigned), with
/// no library call per comparison: names are short and mostly differ early,
/// and a load compares them some fifty thousand times.
struct KeyLess {
    using is_transparent = void;
    static bool less(std::string_view a, std::string_view b) noexcept {
        const std::size_t n = a.size() < b.size() ? a.size() : b.size();
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        return a.size() < b.size();
    }
    bool operator()(std::string_view a, std::string_view b) const noexcept { return less(a, b); }
};

/// A document object's members: the library's map with the order above.
template <class K, class V, class... Unused>
using ContentObject = std::map<K, V, KeyLess, PoolAllocator<std::pair<const K, V>>>;

using ContentJson = nlohmann::basic_json<ContentObject, std::vector, std::string, bool, std::int64_t, std::uint64_t,
                                         double, PoolAllocator>;

}  // namespace sh::engine
