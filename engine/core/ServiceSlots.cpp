/*
 * Hands each service type a process-wide table index on first use, and throws when a required
 * service is absent.
 */
#include "engine/core/ServiceSlots.h"

#include <atomic>
#include <stdexcept>
#include <string>

namespace engine {

size_t ServiceSlots::NextIndex() {
    static std::atomic<size_t> next{0};
    return next++;
}

void ServiceSlots::Missing(const char* type) {
    throw std::logic_error(std::string("no service of type ") + type + " in this engine");
}

} // namespace engine
