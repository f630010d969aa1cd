#pragma once
// Self-description of a component or record type: its content fields, its methods
// callable by name, and which per-frame passes it takes part in.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/registry/MethodArg.h"

namespace engine {

class Component;
class ReadContext;
struct JsonPath;

struct FieldInfo {
    std::string name;
    // Reads the field of `object` from JSON (object is the record itself, or the
    // Component* of a component type).
    std::function<void(void* object, const nlohmann::json& value, const JsonPath& where, ReadContext& ctx)> read;
    // The field's current value as text, for the runner's `print`.
    std::function<std::string(const void* object)> print;
    // A process-wide value of the type (printed without an object, never read from content).
    bool isStatic = false;
};

struct MethodInfo {
    std::string name;
    NameId id = 0;
    ArgKind arg = ArgKind::None;
    std::function<void(Component& target, const MethodArg& arg)> call;

    // Calls with an argument converted to the parameter type; false when it does not fit.
    bool Invoke(Component& target, const MethodArg& given) const;
};

enum CallbackFlags : unsigned {
    kHasUpdate = 1u << 0,
    kHasLateUpdate = 1u << 1,
    kHasFixedUpdate = 1u << 2,
    kHasOnGUI = 1u << 3,
};

class TypeInfo {
public:
    template <class T>
    static TypeInfo& Of();

    const std::string& name() const { return name_; }
    const TypeInfo* base() const { return base_; }
    unsigned callbacks() const { return callbacks_; }
    bool IsComponent() const { return isComponent_; }
    bool CanCreate() const { return static_cast<bool>(create_); }
    std::unique_ptr<Component> Create() const;

    // Lookups walk up to registered base types.
    const FieldInfo* FindField(std::string_view name) const;
    const MethodInfo* FindMethod(NameId id) const;
    const MethodInfo* FindMethod(std::string_view name) const;
    bool IsA(const TypeInfo& other) const;
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const std::vector<MethodInfo>& methods() const { return methods_; }

    // Checks whether this runtime object is of that type (for components).
    std::function<bool(const Component&)> isInstance;

private:
    template <class T>
    friend class TypeBuilder;
    friend class TypeRegistry;
    std::string name_;
    const TypeInfo* base_ = nullptr;
    unsigned callbacks_ = 0;
    bool isComponent_ = false;
    bool registered_ = false;
    std::function<std::unique_ptr<Component>()> create_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
};

namespace detail {
template <class T>
std::string FallbackTypeName() {
    return typeid(T).name();
}
// A type takes part in a per-frame pass only when it (or a base below Component)
// declares that callback itself.
template <class T, class Base>
constexpr unsigned DetectCallbacks() {
    unsigned flags = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Base::*)()>) flags |= kHasUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Base::*)()>) flags |= kHasLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Base::*)()>) flags |= kHasFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Base::*)()>) flags |= kHasOnGUI;
    return flags;
}
} // namespace detail

template <class T>
TypeInfo& TypeInfo::Of() {
    static TypeInfo info = [] {
        TypeInfo t;
        t.name_ = detail::FallbackTypeName<T>();
        if constexpr (std::is_base_of_v<Component, T>) {
            t.isComponent_ = true;
            t.callbacks_ = detail::DetectCallbacks<T, Component>();
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
                t.create_ = [] { return std::unique_ptr<Component>(new T()); };
            t.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        }
        return t;
    }();
    return info;
}

} // namespace engine
