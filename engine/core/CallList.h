#pragma once
// The calls bound to a UI event in content (a button's onClick, a slider's
// onValueChanged): each names a target component, one of its reflected methods
// and an optional fixed argument. Calls go to the target while it exists, even
// when it is disabled or its object inactive.
//
// In content a list is a JSON array of
//   {"target": "Path/To/Object", "method": "Name", "type": "Component", "arg": value}
// where "type" is optional (else the first component on the target that has the
// method) and "arg" must match the method's parameter. A list that passes a value
// (a slider's) may leave "arg" out for a float method: the value is passed instead.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/registry/MethodArg.h"
#include "engine/registry/TypeInfo.h"

namespace engine {

class Component;

struct BoundCall {
    Handle<Component> target;
    const MethodInfo* method = nullptr;
    MethodArg arg;  // kind None with a parameterised method: the invoker's value is passed
};

class CallList {
public:
    // passesValue: the owner invokes with a value that fills calls without a fixed argument.
    explicit CallList(bool passesValue = false) : passesValue_(passesValue) {}

    std::vector<BoundCall> calls;

    // Calls every bound method in order; calls whose target is gone are skipped.
    void Invoke() const;
    // As Invoke, with `dynamicArg` passed to calls that have no fixed argument but
    // take one (converted when it fits: an int is passed to a float method).
    void Invoke(const MethodArg& dynamicArg) const;

    void Add(Component* target, const MethodInfo* method, MethodArg arg = {});
    void Clear() { calls.clear(); }
    size_t size() const { return calls.size(); }
    bool empty() const { return calls.empty(); }
    bool passesValue() const { return passesValue_; }

    // "[Path.Type.Method(arg), ...]"
    std::string ToString() const;

private:
    void Run(const MethodArg* dynamicArg) const;
    bool passesValue_ = false;
};

} // namespace engine
