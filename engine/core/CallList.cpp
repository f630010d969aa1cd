/*
 * Reads lists of method calls from content, binds them to components and runs them. Read checks
 * the shape of each entry and defers a Bind, because target objects can be looked up only once the
 * whole hierarchy exists. Bind finds the component and method and settles the argument; Run later
 * calls the bound entries in order. Entries can also be added from code, without Bind's argument
 * checks.
 */
#include "engine/core/CallListCodec.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/HandleCodec.h"
#include "engine/registry/TypeRegistry.h"

namespace engine {

namespace {

MethodArg ZeroOf(ArgKind kind) {
    switch (kind) {
    case ArgKind::Int: return MethodArg(0);
    case ArgKind::Float: return MethodArg(0.0f);
    case ArgKind::Bool: return MethodArg(false);
    case ArgKind::String: return MethodArg(std::string());
    case ArgKind::None: break;
    }
    return {};
}

std::string PrintArg(const MethodArg& a) {
    switch (a.kind) {
    case ArgKind::Int: return std::to_string(a.i);
    case ArgKind::Float: return PrintReal(static_cast<double>(a.f));
    case ArgKind::Bool: return a.b ? "true" : "false";
    // Dumped as JSON, so quotes are escaped and the string "3" prints differently from the number
    // 3.
    case ArgKind::String: return nlohmann::json(a.s).dump();
    case ArgKind::None: break;
    }
    return {};
}

const char* WithArticle(ArgKind kind) {
    switch (kind) {
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::Bool: return "a bool";
    case ArgKind::String: return "a string";
    case ArgKind::None: break;
    }
    return "no";
}

// What one call entry says, checked for shape in phase one and bound in phase two.
struct PendingCall {
    std::string targetPath;
    std::string methodName;
    const TypeInfo* type = nullptr;  // named explicitly, or null
    bool hasArg = false;
    MethodArg arg;
    // Positions are stored as text because the path objects in Read are gone by the time Bind
    // reports an error.
    std::string itemAt, targetAt, methodAt, typeAt, argAt;
};

// The JSON type alone decides the kind, before the method's parameter is considered: 2 becomes an
// int and 2.0 a float. Integers are tested before numbers in general, since an integer also counts
// as a number.
MethodArg ReadArg(const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
    if (j.is_boolean()) return MethodArg(j.get<bool>());
    if (j.is_string()) return MethodArg(j.get<std::string>());
    if (j.is_number_integer()) {
        if (j.is_number_unsigned()) {
            // Compared at full width before narrowing: 3000000000 fails here instead of wrapping
            // to a negative int. Parsed negative values take the signed branch below.
            if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
                ctx.Fail(at, "integer out of range");
            return MethodArg(static_cast<int>(j.get<uint64_t>()));
        }
        int64_t v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            ctx.Fail(at, "integer out of range");
        return MethodArg(static_cast<int>(v));
    }
    if (j.is_number()) {
        double d = j.get<double>();
        // Tested as a double, because converting a value beyond float's range is undefined. 1e39
        // is finite as a double but is rejected here.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            ctx.Fail(at, "expected a finite number");
        return MethodArg(static_cast<float>(d));
    }
    ctx.Fail(at, "expected a number, true or false, or a string");
}

// Runs in phase two. The slot is written only at the end, after every check has passed, so a
// failed call leaves it unbound.
void Bind(BoundCall& out, const PendingCall& p, ReadContext& ctx, bool passesValue) {
    GameObject* object = ctx.FindObject(p.targetPath);
    if (!object) ctx.FailAt(p.targetAt, "no object at path \"" + p.targetPath + "\"");

    Component* target = nullptr;
    const MethodInfo* method = nullptr;
    if (p.type) {
        target = FindComponentOn(*object, *p.type);
        if (!target) ctx.FailAt(p.typeAt, "object \"" + p.targetPath + "\" has no " + p.type->name());
        method = p.type->FindMethod(p.methodName);
    } else {
        // Without a named type, the first component in list order that has the method wins. If two
        // components both have "Open", content must give "type" to reach the second.
        for (const auto& c : object->components()) {
            // A component on its way out must not be bound while a usable one may follow.
            if (c->IsDestroying()) continue;
            if (const MethodInfo* m = c->type().FindMethod(p.methodName)) {
                target = c.get();
                method = m;
                break;
            }
        }
        if (!target)
            ctx.FailAt(p.methodAt, "no component on \"" + p.targetPath + "\" has a method \"" + p.methodName + "\"");
    }

    // One of the two is set by now: the named type, or the target found by the search.
    const std::string callee = (p.type ? p.type->name() : target->type().name()) + "." + p.methodName;
    MethodArg arg;
    if (method->arg == ArgKind::None) {
        if (p.hasArg) ctx.FailAt(p.argAt, callee + " takes no argument");
    } else if (!p.hasArg) {
        // A value-passing list fills float calls without a fixed argument at invocation.
        if (!(passesValue && method->arg == ArgKind::Float))
            ctx.FailAt(p.itemAt, callee + " takes " + WithArticle(method->arg) + " argument: \"arg\" is missing");
    } else if (p.arg.kind == method->arg) {
        arg = p.arg;
    } else if (method->arg == ArgKind::Float && p.arg.kind == ArgKind::Int) {
        // The one conversion allowed: 3 is accepted for a float parameter as 3.0, while 3.0 for an
        // int parameter is an error.
        arg = MethodArg(static_cast<float>(p.arg.i));
    } else {
        ctx.FailAt(p.argAt, callee + " takes " + WithArticle(method->arg) + " argument, not " + WithArticle(p.arg.kind));
    }
    out.target = target;
    out.method = method;
    out.arg = std::move(arg);
}

} // namespace

void CallList::Add(Component* target, const MethodInfo* method, MethodArg arg) {
    // A missing method is refused here, but a null target is accepted and later skipped by Run.
    if (!method) throw std::invalid_argument("CallList::Add: no method");
    calls.push_back(BoundCall{target, method, std::move(arg)});
}

void CallList::Invoke() const { Run(nullptr); }

void CallList::Invoke(const MethodArg& dynamicArg) const { Run(&dynamicArg); }

void CallList::Run(const MethodArg* dynamicArg) const {
    // Indexed and re-checked each step: a callee may change this list.
    for (size_t i = 0; i < calls.size(); ++i) {
        const MethodInfo* method = calls[i].method;
        Component* target = calls[i].target.get();
        // An entry with no target or method is passed over, and the rest still run.
        if (!method || !target) continue;
        // A method without a parameter ignores the value passed to Invoke, so it can sit in a
        // value-passing list.
        if (method->arg == ArgKind::None) {
            method->call(*target, MethodArg{});
        } else if (calls[i].arg.kind != ArgKind::None) {
            MethodArg fixed = calls[i].arg;  // a copy: the callee may change this list
            // A fixed argument takes precedence over the value given to Invoke: an entry holding 5
            // gets 5 even when the list is invoked with 8.
            method->Invoke(*target, fixed);
        } else if (dynamicArg) {
            method->Invoke(*target, *dynamicArg);
        } else {
            // Neither a fixed nor a passed value exists, so the parameter gets its kind's zero: 0,
            // 0.0, false or an empty string.
            method->Invoke(*target, ZeroOf(method->arg));
        }
    }
}

// Each entry prints as object path, component type, method and argument, so a fixed int 3 ends in
// "(3)". A missing target leaves out the type, and a missing method shows as "?".
std::string CallList::ToString() const {
    std::string out = "[";
    for (size_t i = 0; i < calls.size(); ++i) {
        const BoundCall& c = calls[i];
        if (i) out += ", ";
        Component* target = c.target.get();
        out += ObjectPathOf(target);
        if (target) out += "." + target->type().name();
        out += ".";
        out += c.method ? c.method->name : std::string("?");
        out += "(";
        if (c.arg.kind != ArgKind::None) out += PrintArg(c.arg);
        else if (c.method && c.method->arg != ArgKind::None) out += "value";
        out += ")";
    }
    return out + "]";
}

void FieldCodec<CallList>::Read(CallList& v, const nlohmann::json& j, const JsonPath& at, ReadContext& ctx) {
    // Content replaces the list and never appends to it, and null leaves it empty.
    v.calls.clear();
    if (j.is_null()) return;
    if (!j.is_array()) ctx.Fail(at, std::string("expected ") + What());
    // Sized once before binding: the deferred fixups keep pointers into it.
    v.calls.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        JsonPath item = at.Child(static_cast<int>(i));
        const nlohmann::json& e = j[i];
        if (!e.is_object()) ctx.Fail(item, "expected an object with \"target\" and \"method\"");
        PendingCall p;
        p.itemAt = item.ToPointer();
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& key = it.key();
            JsonPath field = item.Child(key);
            const nlohmann::json& value = it.value();
            if (key == "target") {
                if (!value.is_string() || value.get<std::string>().empty()) ctx.Fail(field, "expected an object path");
                p.targetPath = value.get<std::string>();
            } else if (key == "method") {
                if (!value.is_string() || value.get<std::string>().empty()) ctx.Fail(field, "expected a method name");
                p.methodName = value.get<std::string>();
            } else if (key == "type") {
                if (!value.is_string()) ctx.Fail(field, "expected a component type name");
                const std::string name = value.get<std::string>();
                const TypeInfo* type = TypeRegistry::Get().Find(name);
                if (!type || !type->IsComponent()) ctx.Fail(field, "unknown component type \"" + name + "\"");
                p.type = type;
            } else if (key == "arg") {
                // A null argument counts as not given, so Bind treats it like a missing key.
                if (value.is_null()) continue;
                p.arg = ReadArg(value, field, ctx);
                p.hasArg = true;
            } else if (key != "comment") {
                // Reports misspelt keys instead of dropping them; "comment" is let through with
                // any value.
                ctx.Fail(field, "unknown key (expected target, method, type or arg)");
            }
        }
        // Required keys are checked after the loop, as they may come in any order or not at all.
        // The error points to where the key belongs.
        if (p.targetPath.empty()) ctx.Fail(item.Child("target"), "expected an object path");
        if (p.methodName.empty()) ctx.Fail(item.Child("method"), "expected a method name");
        p.targetAt = item.Child("target").ToPointer();
        p.methodAt = item.Child("method").ToPointer();
        p.typeAt = item.Child("type").ToPointer();
        p.argAt = item.Child("arg").ToPointer();
        // A named type is checked now; the target only exists in phase two.
        if (p.type && !p.type->FindMethod(p.methodName))
            ctx.Fail(item.Child("method"), p.type->name() + " has no method \"" + p.methodName + "\"");
        // The deferred call writes through this pointer, so the list must not be resized, nor the
        // context destroyed, before the fixups run.
        BoundCall* slot = &v.calls[i];
        ReadContext* c = &ctx;
        bool passesValue = v.passesValue();
        // The entry is moved into the fixup, so it must not be used after this.
        ctx.Defer([slot, p = std::move(p), c, passesValue] { Bind(*slot, p, *c, passesValue); });
    }
}

} // namespace engine
