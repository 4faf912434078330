#include "content_json.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define SH_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SH_POOL_POISON 1
#endif
#endif
#ifdef SH_POOL_POISON
#include <sanitizer/asan_interface.h>
// A block on a free list stays poisoned, so a document read after it was freed
// is still caught; only its link is opened, and only while it is read.
#define SH_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define SH_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define SH_POISON(p, n) ((void)(p), (void)(n))
#define SH_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace sh::engine::json_pool {

namespace {

constexpr std::size_t kGrain = alignof(std::max_align_t);
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kChunk = 64 * 1024;
static_assert(kLargest % kGrain == 0 && kChunk % kGrain == 0);

struct Block {
    Block* next;
};

std::size_t classOf(std::size_t bytes) { return (bytes - 1) / kGrain; }
std::size_t sizeOf(std::size_t c) { return (c + 1) * kGrain; }

Block* pop(Block*& list, std::size_t c) {
    Block* b = list;
    SH_UNPOISON(b, sizeof(Block));
    list = b->next;
    SH_UNPOISON(b, sizeOf(c));
    return b;
}

void push(Block*& list, void* p, std::size_t c) {
    Block* b = static_cast<Block*>(p);
    SH_UNPOISON(b, sizeof(Block));
    b->next = list;
    list = b;
    SH_POISON(b, sizeOf(c));
}

// Unused chunk space goes onto the lists as blocks of the largest classes that fit.
void shelve(Block* (&lists)[kClasses], char* from, char* to) {
    while (to - from >= std::ptrdiff_t(kGrain)) {
        const std::size_t c = std::min(std::size_t(to - from), kLargest) / kGrain - 1;
        push(lists[c], from, c);
        from += sizeOf(c);
    }
}

/// Lists left by threads that ended. Never destroyed: a thread may end, or a
/// static document be freed, after static destruction has begun.
struct Spare {
    std::mutex mutex;
    Block* lists[kClasses] = {};
    std::vector<void*> chunks;  // every chunk, kept: what leak checkers see the pool hold
};
Spare& spare() {
    static Spare* s = new Spare;
    return *s;
}

/// Trivially destroyed, so it stays usable to the thread's last free.
struct Local {
    Block* lists[kClasses] = {};
    char* next = nullptr;  // the unused end of the newest chunk
    char* end = nullptr;
};
thread_local Local local;

void handOver(Local& l) {
    std::lock_guard<std::mutex> hold(spare().mutex);
    for (std::size_t c = 0; c < kClasses; ++c) {
        while (l.lists[c]) push(spare().lists[c], pop(l.lists[c], c), c);
    }
    shelve(spare().lists, l.next, l.end);
    l.next = l.end = nullptr;
}

/// Gives the thread's lists away when it ends.
struct HandOver {
    ~HandOver() { handOver(local); }
};

// The slow way: a new block from the chunk; when that is used up, a list left
// by an ended thread, else a new chunk.
void* carve(Local& l, std::size_t c) {
    thread_local HandOver atExit;
    (void)atExit;
    const std::size_t size = sizeOf(c);
    if (std::size_t(l.end - l.next) < size) {
        std::lock_guard<std::mutex> hold(spare().mutex);
        if (spare().lists[c]) {
            std::swap(l.lists[c], spare().lists[c]);
            return pop(l.lists[c], c);
        }
        shelve(l.lists, l.next, l.end);
        l.next = static_cast<char*>(::operator new(kChunk));
        l.end = l.next + kChunk;
        spare().chunks.push_back(l.next);
    }
    void* b = l.next;
    l.next += size;
    return b;
}

}  // namespace

void* take(std::size_t bytes) {
    if (bytes == 0 || bytes > kLargest) return ::operator new(bytes);
    const std::size_t c = classOf(bytes);
    Local& l = local;
    if (l.lists[c]) return pop(l.lists[c], c);
    return carve(l, c);
}

void give(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes == 0 || bytes > kLargest) return ::operator delete(block);
    push(local.lists[classOf(bytes)], block, classOf(bytes));
}

}  // namespace sh::engine::json_pool
