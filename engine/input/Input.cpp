/*
 * Forwards each static query to the InputState service of the current engine and returns its
 * answer unchanged. Nothing is kept here, so results depend on when in the frame the call falls:
 * down, up and wheel readings last until InputState::EndFrame.
 */
#include "engine/input/Input.h"

#include "engine/core/Engine.h"
#include "engine/input/InputState.h"

namespace engine {

namespace {
const InputState& S() { return Engine::Current().Service<InputState>(); }
} // namespace

float Input::GetAxis(InputName n) { return S().Axis(n.id); }
bool Input::GetButton(InputName n) { return S().Button(n.id); }
bool Input::GetButtonDown(InputName n) { return S().ButtonDown(n.id); }
bool Input::GetButtonUp(InputName n) { return S().ButtonUp(n.id); }
bool Input::GetKey(InputName n) { return S().Key(n.id); }
bool Input::GetKeyDown(InputName n) { return S().KeyDown(n.id); }
bool Input::GetKeyUp(InputName n) { return S().KeyUp(n.id); }
bool Input::anyKey() { return S().anyKey(); }
glm::vec2 Input::mousePosition() { return S().pointer(); }
bool Input::GetMouseButton(int b) { return S().PointerButton(b); }
bool Input::GetMouseButtonDown(int b) { return S().PointerButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return S().PointerButtonUp(b); }
float Input::mouseScrollDelta() { return S().wheel(); }
// Not routed through S(), whose const reference would forbid the writes callers need here.
InputState& Input::state() { return Engine::Current().Service<InputState>(); }

} // namespace engine
