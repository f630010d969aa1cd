#pragma once
// Fluent description of a type's fields and methods:
//   static void Reflect(TypeBuilder<Door>& t) {
//       t.Field("speed", &Door::speed).Method("Open", &Door::Open);
//   }
#include <string>
#include <type_traits>

#include "engine/registry/FieldCodec.h"
#include "engine/registry/TypeInfo.h"

namespace engine {

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Display name of a record type (components get theirs from the registry).
    TypeBuilder& Name(const char* name) {
        info_.name_ = name;
        return *this;
    }

    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.base_ = &TypeInfo::Of<B>();
        return *this;
    }

    template <class M>
    TypeBuilder& Field(const char* name, M T::*member) {
        FieldInfo f;
        f.name = name;
        f.read = [member](void* object, const nlohmann::json& value, const JsonPath& at, ReadContext& ctx) {
            FieldCodec<M>::Read(Self(object)->*member, value, at, ctx);
        };
        f.print = [member](const void* object) {
            return FieldCodec<M>::Print(Self(const_cast<void*>(object))->*member);
        };
        info_.fields_.push_back(std::move(f));
        return *this;
    }

    // A process-wide value of the type (a static holder with get()), printed by name
    // like a field; content may not set it.
    template <class S>
    TypeBuilder& StaticField(const char* name, S& holder) {
        using V = std::decay_t<decltype(holder.get())>;
        FieldInfo f;
        f.name = name;
        f.isStatic = true;
        f.read = [](void*, const nlohmann::json&, const JsonPath& at, ReadContext& ctx) {
            ctx.Fail(at, "is process-wide state, not a content field");
        };
        f.print = [&holder](const void*) { return FieldCodec<V>::Print(holder.get()); };
        info_.fields_.push_back(std::move(f));
        return *this;
    }

    // An integer member holding values of the enum E (kept an integer for the type's
    // own API): read by name or number like an E field, printed as its name.
    template <class E, class M>
    TypeBuilder& EnumField(const char* name, M T::*member) {
        static_assert(NamedEnum<E> && std::is_integral_v<M>);
        FieldInfo f;
        f.name = name;
        f.read = [member](void* object, const nlohmann::json& value, const JsonPath& at, ReadContext& ctx) {
            E e{};
            FieldCodec<E>::Read(e, value, at, ctx);
            Self(object)->*member = static_cast<M>(e);
        };
        f.print = [member](const void* object) {
            return FieldCodec<E>::Print(static_cast<E>(Self(const_cast<void*>(object))->*member));
        };
        info_.fields_.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& Method(const char* name, void (T::*fn)()) {
        return Add(name, ArgKind::None, [fn](Component& c, const MethodArg&) { (Cast(c)->*fn)(); });
    }
    TypeBuilder& Method(const char* name, void (T::*fn)(int)) {
        return Add(name, ArgKind::Int, [fn](Component& c, const MethodArg& a) { (Cast(c)->*fn)(a.i); });
    }
    TypeBuilder& Method(const char* name, void (T::*fn)(float)) {
        return Add(name, ArgKind::Float, [fn](Component& c, const MethodArg& a) { (Cast(c)->*fn)(a.f); });
    }
    TypeBuilder& Method(const char* name, void (T::*fn)(bool)) {
        return Add(name, ArgKind::Bool, [fn](Component& c, const MethodArg& a) { (Cast(c)->*fn)(a.b); });
    }
    TypeBuilder& Method(const char* name, void (T::*fn)(std::string)) {
        return Add(name, ArgKind::String, [fn](Component& c, const MethodArg& a) { (Cast(c)->*fn)(a.s); });
    }
    TypeBuilder& Method(const char* name, void (T::*fn)(const std::string&)) {
        return Add(name, ArgKind::String, [fn](Component& c, const MethodArg& a) { (Cast(c)->*fn)(a.s); });
    }

    // Queries (const, or with a result) are callable by name too; the result is dropped.
    template <class R>
    TypeBuilder& Method(const char* name, R (T::*fn)()) {
        return Add(name, ArgKind::None, [fn](Component& c, const MethodArg&) { (void)(Cast(c)->*fn)(); });
    }
    template <class R>
    TypeBuilder& Method(const char* name, R (T::*fn)() const) {
        return Add(name, ArgKind::None, [fn](Component& c, const MethodArg&) { (void)(Cast(c)->*fn)(); });
    }
    template <class R>
    TypeBuilder& Method(const char* name, R (T::*fn)(int) const) {
        return Add(name, ArgKind::Int, [fn](Component& c, const MethodArg& a) { (void)(Cast(c)->*fn)(a.i); });
    }
    template <class R>
    TypeBuilder& Method(const char* name, R (T::*fn)(bool) const) {
        return Add(name, ArgKind::Bool, [fn](Component& c, const MethodArg& a) { (void)(Cast(c)->*fn)(a.b); });
    }
    template <class R>
    TypeBuilder& Method(const char* name, R (T::*fn)(const std::string&) const) {
        return Add(name, ArgKind::String, [fn](Component& c, const MethodArg& a) { (void)(Cast(c)->*fn)(a.s); });
    }

    // Non-const queries (asking may start work, as an ad network's readiness does).
    template <class R>
    TypeBuilder& Method(const char* name, R (T::*fn)(const std::string&)) {
        return Add(name, ArgKind::String, [fn](Component& c, const MethodArg& a) { (void)(Cast(c)->*fn)(a.s); });
    }

private:
    // Component fields are reached through Component* (pointer adjustment matters for
    // multiple inheritance); record fields through the record itself.
    static T* Self(void* object) {
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(static_cast<Component*>(object));
        else return static_cast<T*>(object);
    }
    static T* Cast(Component& c) {
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(&c);
        else return nullptr;
    }
    template <class F>
    TypeBuilder& Add(const char* name, ArgKind kind, F&& call) {
        static_assert(std::is_base_of_v<Component, T>, "methods callable by name belong to components");
        MethodInfo m;
        m.name = name;
        m.id = InternName(name);
        m.arg = kind;
        m.call = std::forward<F>(call);
        info_.methods_.push_back(std::move(m));
        return *this;
    }
    TypeInfo& info_;
};

template <class S>
void EnsureReflected() {
    static const bool done = [] {
        TypeInfo& info = TypeInfo::Of<S>();
        TypeBuilder<S> builder(info);
        S::Reflect(builder);
        return true;
    }();
    (void)done;
}

} // namespace engine
