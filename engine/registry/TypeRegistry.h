#pragma once
// Component types by name, for content loading, button bindings and the runner.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/registry/TypeBuilderFwd.h"
#include "engine/registry/TypeInfo.h"

namespace engine {

class TypeRegistry {
public:
    static TypeRegistry& Get();

    // Registers T under `name` and runs T::Reflect(builder) when T declares one
    // (the caller includes engine/registry/TypeBuilder.h or engine/core/ComponentReflect.h).
    template <class T>
    TypeInfo& Register(const char* name) {
        TypeInfo& info = TypeInfo::Of<T>();
        if (info.registered_) return info;
        info.name_ = name;
        info.registered_ = true;
        if constexpr (requires(TypeBuilder<T>& b) { T::Reflect(b); }) {
            TypeBuilder<T> builder(info);
            T::Reflect(builder);
        }
        byName_[info.name_] = &info;
        return info;
    }

    const TypeInfo* Find(std::string_view name) const;

private:
    std::unordered_map<std::string, TypeInfo*> byName_;
};

} // namespace engine
