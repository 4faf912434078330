#pragma once
// The one place that differs between GCC's <memory_resource> and the web
// toolchain's libc++, which has no pool resources: there a pooled map is a
// plain map whose nodes come from the ordinary heap.
#if __has_include(<memory_resource>)
#include <memory_resource>
namespace sh::engine::pool {
using std::pmr::unsynchronized_pool_resource;
template <class K, class V>
using map = std::pmr::map<K, V>;
}  // namespace sh::engine::pool
#else
#include <map>
namespace sh::engine::pool {
struct unsynchronized_pool_resource {};
template <class K, class V>
struct map : std::map<K, V> {
    explicit map(unsynchronized_pool_resource*) {}
};
}  // namespace sh::engine::pool
#endif
