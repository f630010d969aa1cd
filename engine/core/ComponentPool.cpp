/*
 * Hands out component memory from free lists, one for each 16-byte size class up to 1024 bytes,
 * and refills an empty list by cutting up a new chunk. A freed block goes to the front of its list
 * and is reused first; chunks are released only with the pools themselves. Free finds the list
 * from the size alone, so it needs the size given to Allocate.
 */
#include "engine/core/ComponentPool.h"

#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define FPS_POOL_DISABLED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FPS_POOL_DISABLED 1
#endif
#endif

namespace engine {

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxPooled = 1024;
constexpr std::size_t kClasses = kMaxPooled / kGranule;
constexpr std::size_t kChunkBytes = 64 * 1024;

// Stored inside the free slot itself; the smallest slot, 16 bytes, has room for it.
struct FreeNode {
    FreeNode* next;
};

struct Pools {
    FreeNode* free[kClasses] = {};
    std::vector<void*> chunks;
    ~Pools() {
        for (void* c : chunks) ::operator delete(c);
    }
};

Pools& P() {
    static Pools pools;
    return pools;
}

// Sizes 1 to 16 give class 0, 17 gives 1 and 1024 gives 63. Size 0 would wrap around, so callers
// filter it out first.
std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

} // namespace

void* ComponentPool::Allocate(std::size_t size) {
#ifdef FPS_POOL_DISABLED
    return ::operator new(size);
#else
    if (size == 0 || size > kMaxPooled) return ::operator new(size);
    Pools& p = P();
    std::size_t cls = ClassOf(size);
    if (!p.free[cls]) {
        std::size_t slot = (cls + 1) * kGranule;
        std::size_t count = kChunkBytes / slot;
        char* chunk = static_cast<char*>(::operator new(slot * count));
        p.chunks.push_back(chunk);
        // Thread the new slots so they are handed out in address order.
        for (std::size_t i = count; i-- > 0;) {
            auto* node = reinterpret_cast<FreeNode*>(chunk + i * slot);
            node->next = p.free[cls];
            p.free[cls] = node;
        }
    }
    FreeNode* node = p.free[cls];
    p.free[cls] = node->next;
    return node;
#endif
}

void ComponentPool::Free(void* ptr, std::size_t size) noexcept {
    if (!ptr) return;
#ifdef FPS_POOL_DISABLED
    (void)size;
    ::operator delete(ptr);
#else
    // Must match the test in Allocate, or a block would go back to the wrong allocator.
    if (size == 0 || size > kMaxPooled) {
        ::operator delete(ptr);
        return;
    }
    auto* node = static_cast<FreeNode*>(ptr);
    std::size_t cls = ClassOf(size);
    node->next = P().free[cls];
    P().free[cls] = node;
#endif
}

} // namespace engine
