/*
 * Keeps one byte per button or key: a held bit, plus pressed and released bits that gather until
 * EndFrame strips them. A write that changes a flag also notes the name in a touched list, so
 * EndFrame visits just those entries. EndFrame must come after the frame's readers, or they miss
 * the presses.
 */
#include "engine/input/InputState.h"

#include "engine/input/InputListener.h"

namespace engine {

void InputState::SetAxis(NameId name, float value) {
    if (name >= axes_.size()) axes_.resize(name + 1, 0.0f);
    // New slots hold 0, so a first write of 0 is not reported. Inside OnAxis, Axis still returns
    // the old value.
    if (listener_ && axes_[name] != value) listener_->OnAxis(name, value);
    axes_[name] = value;
}

// False when `held` is what the flag already says.
bool InputState::Set(std::vector<uint8_t>& v, NameId n, bool held, std::vector<NameId>& touched, int& anyHeld) {
    if (n >= v.size()) v.resize(n + 1, 0);
    bool was = v[n] & kHeld;
    if (was == held) return false;
    if (held) {
        v[n] = static_cast<uint8_t>(v[n] | kHeld | kDown);
        ++anyHeld;
    } else {
        // kDown is kept: a press and release within one frame leaves 2 | 4 = 6, so both edges are
        // seen though nothing is held.
        v[n] = static_cast<uint8_t>((v[n] & ~kHeld) | kUp);
        --anyHeld;
    }
    touched.push_back(n);
    return true;
}

void InputState::SetButton(NameId name, bool held) {
    if (Set(buttons_, name, held, touchedButtons_, anyHeld_) && listener_) listener_->OnButton(name, held);
}

void InputState::SetKey(NameId key, bool held) {
    if (Set(keys_, key, held, touchedKeys_, anyHeld_) && listener_) listener_->OnKey(key, held);
}

void InputState::SetPointer(glm::vec2 position) {
    if (listener_ && position != pointer_) listener_->OnPointer(position);
    pointer_ = position;
}

void InputState::SetPointerButton(int button, bool held) {
    if (button < 0 || button >= 3) return;
    uint8_t& b = pointerButtons_[button];
    bool was = b & kHeld;
    if (was == held) return;
    b = held ? static_cast<uint8_t>(b | kHeld | kDown) : static_cast<uint8_t>((b & ~kHeld) | kUp);
    if (listener_) listener_->OnPointerButton(button, held);
}

void InputState::AddWheel(float delta) {
    if (listener_) listener_->OnWheel(delta);
    wheel_ += delta;
}

void InputState::EndFrame() {
    for (NameId n : touchedButtons_) buttons_[n] &= kHeld;
    for (NameId n : touchedKeys_) keys_[n] &= kHeld;
    touchedButtons_.clear();
    touchedKeys_.clear();
    for (uint8_t& b : pointerButtons_) b &= kHeld;
    wheel_ = 0.0f;
}

} // namespace engine
