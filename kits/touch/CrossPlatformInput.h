#pragma once
// The cross-platform input layer: named virtual buttons and axes, whatever drives
// them (on-screen controls, keyboard and mouse, a game pad or a headless script all
// write the engine's named input). Reads are this frame's state: held, pressed this
// frame, released this frame. Writers that are not devices (a tutorial, a bot) can
// press and release names here too.
//
// Keep an engine::InputName for names read every frame; the string forms intern
// the name on each call.
#include <string_view>

#include "engine/input/Input.h"

namespace kits {

class CrossPlatformInput {
public:
    static bool GetButton(engine::InputName name);
    static bool GetButtonDown(engine::InputName name);
    static bool GetButtonUp(engine::InputName name);
    static float GetAxis(engine::InputName name);
    // No smoothing is applied anywhere, so the raw axis is the axis.
    static float GetAxisRaw(engine::InputName name) { return GetAxis(name); }

    static bool GetButton(std::string_view name) { return GetButton(engine::InputName(name)); }
    static bool GetButtonDown(std::string_view name) { return GetButtonDown(engine::InputName(name)); }
    static bool GetButtonUp(std::string_view name) { return GetButtonUp(engine::InputName(name)); }
    static float GetAxis(std::string_view name) { return GetAxis(engine::InputName(name)); }
    static float GetAxisRaw(std::string_view name) { return GetAxis(engine::InputName(name)); }

    static void SetButtonDown(engine::InputName name);
    static void SetButtonUp(engine::InputName name);
    static void SetAxis(engine::InputName name, float value);
    static void SetButtonDown(std::string_view name) { SetButtonDown(engine::InputName(name)); }
    static void SetButtonUp(std::string_view name) { SetButtonUp(engine::InputName(name)); }
    static void SetAxis(std::string_view name, float value) { SetAxis(engine::InputName(name), value); }
};

} // namespace kits
