#pragma once
// Size-class pools for components, so the components walked by each per-frame pass
// sit next to each other in memory instead of between their objects. Main thread
// only. Under AddressSanitizer it forwards to the global allocator so use-after-free
// is still caught.
#include <cstddef>

namespace engine {

class ComponentPool {
public:
    static void* Allocate(std::size_t size);
    static void Free(void* p, std::size_t size) noexcept;
};

} // namespace engine
