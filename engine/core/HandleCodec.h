/*
 * Reads and prints handle fields as hierarchy paths. Reading clears the handle and queues a
 * lookup, which later finds the object and, for component handles, the first matching component on
 * it. Printing writes only the path, so it does not tell two components of one object apart.
 */
#pragma once
// Content fields that refer to objects and components of the same file.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Handle.h"
#include "engine/registry/FieldCodec.h"

namespace engine {

class GameObject;

std::string ObjectPathOf(const Object* object);  // "Root/Child", or "null"
GameObject* OwnerOf(Component& component);
Component* FindComponentOn(GameObject& object, const TypeInfo& type);

// References to other objects of the same file, by path from a root.
template <class T>
struct FieldCodec<Handle<T>> {
    static std::string What() {
        if constexpr (std::is_same_v<T, GameObject>) return "an object path or null";
        else return "a path to an object with " + TypeInfo::Of<T>().name() + ", or null";
    }
    static const char* Plural() { return "object paths"; }
    static void Read(Handle<T>& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
        v.reset();
        if (j.is_null()) return;
        if (!j.is_string()) ctx.Fail(at, "expected " + What());
        std::string path = j.get<std::string>();
        std::string where = at.ToPointer();
        Handle<T>* target = &v;
        ReadContext* c = &ctx;
        // Deferred because the path may name an object that has not been built yet. The handle and
        // the context are captured by pointer, so both must stay in place until this runs; the
        // path and location are copied.
        ctx.Defer([target, path, where, c] {
            GameObject* obj = c->FindObject(path);
            // The lookup result is used unchecked below, so FailAt must not return.
            if (!obj) c->FailAt(where, "no object at path \"" + path + "\"");
            if constexpr (std::is_same_v<T, GameObject>) {
                *target = obj;
            } else {
                Component* comp = FindComponentOn(*obj, TypeInfo::Of<T>());
                if (!comp) c->FailAt(where, "object \"" + path + "\" has no " + TypeInfo::Of<T>().name());
                *target = static_cast<T*>(comp);
            }
        });
    }
    static std::string Print(const Handle<T>& v) { return ObjectPathOf(v.get()); }
};

} // namespace engine
