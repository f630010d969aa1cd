/*
 * Forwards named button and axis calls to the engine's input state and keeps none of its own, so a
 * value set here is written to the same state that devices and on-screen controls use.
 */
#include "kits/touch/CrossPlatformInput.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"

namespace kits {

namespace {
engine::InputState& State() { return engine::Input::state(); }
} // namespace

bool CrossPlatformInput::GetButton(engine::InputName name) { return State().Button(name.id); }
bool CrossPlatformInput::GetButtonDown(engine::InputName name) { return State().ButtonDown(name.id); }
bool CrossPlatformInput::GetButtonUp(engine::InputName name) { return State().ButtonUp(name.id); }
float CrossPlatformInput::GetAxis(engine::InputName name) { return State().Axis(name.id); }

// Nothing here lets go of the button again, so pair each call with SetButtonUp.
void CrossPlatformInput::SetButtonDown(engine::InputName name) { State().SetButton(name.id, true); }
void CrossPlatformInput::SetButtonUp(engine::InputName name) { State().SetButton(name.id, false); }
void CrossPlatformInput::SetAxis(engine::InputName name, float value) { State().SetAxis(name.id, value); }

} // namespace kits
