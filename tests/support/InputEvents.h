#pragma once
// Window input events as the platform layer delivers them, for tests that feed the
// input map: keys, mouse buttons, motion and the wheel.
#include "app/desktop/InputMapper.h"

namespace test {

inline engine::InputEvent Key(const char* name, bool down, bool repeat = false) {
    engine::InputEvent e;
    e.type = down ? engine::InputEventType::KeyDown : engine::InputEventType::KeyUp;
    e.name = name;
    e.repeat = repeat;
    return e;
}

inline engine::InputEvent Mouse(int button, bool down, int x = 0, int y = 0) {
    engine::InputEvent e;
    e.type = down ? engine::InputEventType::MouseButtonDown : engine::InputEventType::MouseButtonUp;
    e.button = button;
    e.x = x;
    e.y = y;
    return e;
}

inline engine::InputEvent Motion(int x, int y, float dx, float dy) {
    engine::InputEvent e;
    e.type = engine::InputEventType::MouseMove;
    e.x = x;
    e.y = y;
    e.dx = dx;
    e.dy = dy;
    return e;
}

inline engine::InputEvent Wheel(float dy) {
    engine::InputEvent e;
    e.type = engine::InputEventType::MouseWheel;
    e.dy = dy;
    return e;
}

} // namespace test
