/*
 * Walks from a type through its base_ links, most derived first, so a field or method declared
 * again in a derived type hides the one in its base.
 */
#include "engine/registry/TypeInfo.h"

namespace engine {

bool MethodInfo::Invoke(Component& target, const MethodArg& given) const {
    if (arg == ArgKind::None || given.kind == arg) {
        call(target, given);
        return true;
    }
    // The one conversion made: an Int 3 reaches a Float method as 3.0, but a Float given to an Int
    // method is refused and nothing is called.
    if (arg == ArgKind::Float && given.kind == ArgKind::Int) {
        call(target, MethodArg(static_cast<float>(given.i)));
        return true;
    }
    return false;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const FieldInfo& f : t->fields_)
            if (f.name == name) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(NameId id) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (const MethodInfo& m : t->methods_)
            if (m.id == id) return &m;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const { return FindMethod(InternName(name)); }

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (t == &other) return true;
    return false;
}

} // namespace engine
