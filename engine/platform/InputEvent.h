#pragma once
// One input or window event from the desktop window, in plain data, for the
// game to map onto its named inputs.
#include <cstdint>
#include <string>

namespace engine {

enum class InputEventType : uint8_t {
    Quit,
    WindowResized,          // x, y: new size in pixels
    FocusGained,
    FocusLost,
    KeyDown,                // name: lowercase key name ("w", "space", "left shift", "escape", "1"); repeat; alt
    KeyUp,
    TextInput,              // name: UTF-8 text typed
    MouseMove,              // x, y: position in pixels from the window's top left; dx, dy: motion
    MouseButtonDown,        // button: 0 left, 1 right, 2 middle, 3 and 4 the side buttons; x, y
    MouseButtonUp,
    MouseWheel,             // dx, dy: scroll steps (positive y scrolls away from the user)
    ControllerConnected,    // id: controller instance; name: controller's product name
    ControllerDisconnected, // id
    ControllerAxis,         // id; name: "leftx", "lefty", "rightx", "righty", "lefttrigger", ...; value -1..1
    ControllerButtonDown,   // id; name: "a", "b", "x", "y", "start", "dpup", "leftshoulder", ...
    ControllerButtonUp,
    TouchDown,              // id: finger; fx, fy: position 0..1 across the window
    TouchMove,              // id; fx, fy; dx, dy: normalised motion
    TouchUp,                // id; fx, fy
};

struct InputEvent {
    InputEventType type = InputEventType::Quit;
    std::string name;
    bool repeat = false;     // key held down and auto-repeating
    bool alt = false;        // an Alt key was held with this key
    bool fromTouch = false;  // a mouse event SDL synthesised from a touch
    int x = 0;
    int y = 0;
    float dx = 0.0f;
    float dy = 0.0f;
    float fx = 0.0f;
    float fy = 0.0f;
    float value = 0.0f;
    int button = 0;
    int64_t id = 0;
};

} // namespace engine
