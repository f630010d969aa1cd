#pragma once
// Told of every change written into an InputState while it is attached: a recorder
// uses it to capture what a window's devices (or a script) did to the named inputs,
// at the one place where they meet the engine. Called only for writes that change
// something (a button pressed that was already held is not reported); the wheel is
// reported for every step.
#include <glm/glm.hpp>

#include "engine/registry/MethodArg.h"

namespace engine {

class InputListener {
public:
    virtual ~InputListener() = default;
    virtual void OnAxis(NameId name, float value) = 0;
    virtual void OnButton(NameId name, bool held) = 0;
    virtual void OnKey(NameId key, bool held) = 0;
    virtual void OnPointer(glm::vec2 position) = 0;
    virtual void OnPointerButton(int button, bool held) = 0;
    virtual void OnWheel(float delta) = 0;
};

} // namespace engine
