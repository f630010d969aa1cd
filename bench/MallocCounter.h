#pragma once
// Heap allocations of a benchmark program, counted by interposing malloc (which
// operator new and Bullet's allocator both end in). Only with glibc and no
// sanitizer owning malloc; elsewhere the count stays at zero. Include this in
// exactly one source file of a benchmark program (each bench_*.cpp is its own).
#include <atomic>
#include <cstddef>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define FPS_BENCH_COUNT_ALLOCATIONS 1
namespace bench_support {
inline std::atomic<long> g_mallocs{0};
}
extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size) {
    bench_support::g_mallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
#endif

namespace bench_support {
inline long Mallocs() {
#ifdef FPS_BENCH_COUNT_ALLOCATIONS
    return g_mallocs.load(std::memory_order_relaxed);
#else
    return 0;
#endif
}
} // namespace bench_support
