/*
 * Creates the process-wide registry on first use and answers name lookups, with null for a name
 * that was not registered.
 */
#include "engine/registry/TypeRegistry.h"

namespace engine {

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

} // namespace engine
