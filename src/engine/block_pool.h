#pragma once
// Same-sized blocks kept for reuse: a node container's nodes come and go every
// physics step, and reusing them keeps the general allocator out of that pass.
// (The phone build's standard library has no <memory_resource>.)
#include <cstddef>
#include <new>
#include <vector>

namespace sh::engine {

/// Freed blocks of one size. Must outlive every container that allocates from it.
struct BlockPool {
    std::vector<void*> blocks;
    std::size_t blockSize = 0;
    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() {
        for (void* b : blocks) ::operator delete(b);
    }
};

/// An allocator for node containers: single nodes come from and go back to a BlockPool.
template <class T>
struct PooledAllocator {
    using value_type = T;
    BlockPool* pool;

    explicit PooledAllocator(BlockPool* p) noexcept : pool(p) {}
    template <class U>
    PooledAllocator(const PooledAllocator<U>& other) noexcept : pool(other.pool) {}

    T* allocate(std::size_t n) {
        if (n == 1 && pool->blockSize == sizeof(T) && !pool->blocks.empty()) {
            void* p = pool->blocks.back();
            pool->blocks.pop_back();
            return static_cast<T*>(p);
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }

    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 1 && (pool->blockSize == 0 || pool->blockSize == sizeof(T))) {
            try {
                pool->blocks.push_back(p);
                pool->blockSize = sizeof(T);
                return;
            } catch (...) {
            }
        }
        ::operator delete(p);
    }

    template <class U>
    bool operator==(const PooledAllocator<U>& other) const noexcept {
        return pool == other.pool;
    }
};

}  // namespace sh::engine
