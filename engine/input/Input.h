#pragma once
// Static input queries for behaviour code. Names given as text are interned on each
// call; per-frame code should keep an InputName and pass that instead.
#include <string_view>

#include <glm/glm.hpp>

#include "engine/registry/MethodArg.h"

namespace engine {

class InputState;

struct InputName {
    NameId id;
    explicit InputName(std::string_view name) : id(InternName(name)) {}
};

class Input {
public:
    static float GetAxis(InputName name);
    static float GetAxis(std::string_view name) { return GetAxis(InputName(name)); }
    static bool GetButton(InputName name);
    static bool GetButton(std::string_view name) { return GetButton(InputName(name)); }
    static bool GetButtonDown(InputName name);
    static bool GetButtonDown(std::string_view name) { return GetButtonDown(InputName(name)); }
    static bool GetButtonUp(InputName name);
    static bool GetButtonUp(std::string_view name) { return GetButtonUp(InputName(name)); }
    static bool GetKey(InputName key);
    static bool GetKey(std::string_view key) { return GetKey(InputName(key)); }
    static bool GetKeyDown(InputName key);
    static bool GetKeyDown(std::string_view key) { return GetKeyDown(InputName(key)); }
    static bool GetKeyUp(InputName key);
    static bool GetKeyUp(std::string_view key) { return GetKeyUp(InputName(key)); }
    static bool anyKey();
    static glm::vec2 mousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static float mouseScrollDelta();
    // The engine's input state itself, for kits that route touches and set named axes
    // and buttons (on-screen controls).
    static InputState& state();
};

} // namespace engine
