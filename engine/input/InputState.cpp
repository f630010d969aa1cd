#include "engine/input/InputState.h"

namespace engine {

void InputState::SetAxis(NameId name, float value) {
    if (name >= axes_.size()) axes_.resize(name + 1, 0.0f);
    axes_[name] = value;
}

void InputState::Set(std::vector<uint8_t>& v, NameId n, bool held, std::vector<NameId>& touched, int& anyHeld) {
    if (n >= v.size()) v.resize(n + 1, 0);
    bool was = v[n] & kHeld;
    if (was == held) return;
    if (held) {
        v[n] = static_cast<uint8_t>(v[n] | kHeld | kDown);
        ++anyHeld;
    } else {
        v[n] = static_cast<uint8_t>((v[n] & ~kHeld) | kUp);
        --anyHeld;
    }
    touched.push_back(n);
}

void InputState::SetButton(NameId name, bool held) { Set(buttons_, name, held, touchedButtons_, anyHeld_); }
void InputState::SetKey(NameId key, bool held) { Set(keys_, key, held, touchedKeys_, anyHeld_); }

void InputState::SetPointerButton(int button, bool held) {
    if (button < 0 || button >= 3) return;
    uint8_t& b = pointerButtons_[button];
    bool was = b & kHeld;
    if (was == held) return;
    b = held ? static_cast<uint8_t>(b | kHeld | kDown) : static_cast<uint8_t>((b & ~kHeld) | kUp);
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
