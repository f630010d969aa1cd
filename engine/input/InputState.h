#pragma once
// Named axes, buttons and keys, and the pointer. Devices, touch controls and the
// headless runner's script write here; behaviour code reads through Input. State is
// kept in flat arrays indexed by interned name, so a read is an index, not a lookup.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/registry/MethodArg.h"

namespace engine {

class InputListener;

class InputState {
public:
    void SetAxis(NameId name, float value);
    float Axis(NameId name) const { return name < axes_.size() ? axes_[name] : 0.0f; }

    void SetButton(NameId name, bool held);  // press or release a named button
    bool Button(NameId name) const { return Flag(buttons_, name, kHeld); }
    bool ButtonDown(NameId name) const { return Flag(buttons_, name, kDown); }
    bool ButtonUp(NameId name) const { return Flag(buttons_, name, kUp); }

    void SetKey(NameId key, bool held);
    bool Key(NameId key) const { return Flag(keys_, key, kHeld); }
    bool KeyDown(NameId key) const { return Flag(keys_, key, kDown); }
    bool KeyUp(NameId key) const { return Flag(keys_, key, kUp); }
    bool anyKey() const { return anyHeld_ > 0; }

    // Pointer in screen pixels, origin at the bottom left.
    void SetPointer(glm::vec2 position);
    glm::vec2 pointer() const { return pointer_; }
    void SetPointerButton(int button, bool held);
    bool PointerButton(int button) const { return Bit(button, kHeld); }
    bool PointerButtonDown(int button) const { return Bit(button, kDown); }
    bool PointerButtonUp(int button) const { return Bit(button, kUp); }
    void AddWheel(float delta);
    float wheel() const { return wheel_; }

    // Clears the pressed/released-this-frame flags and the wheel.
    void EndFrame();

    // Tells `listener` of every change written from now on (null: nobody). The
    // listener must outlive its attachment.
    void SetListener(InputListener* listener) { listener_ = listener; }
    InputListener* listener() const { return listener_; }

private:
    enum : uint8_t { kHeld = 1, kDown = 2, kUp = 4 };
    static bool Flag(const std::vector<uint8_t>& v, NameId n, uint8_t f) { return n < v.size() && (v[n] & f); }
    bool Bit(int b, uint8_t f) const { return b >= 0 && b < 3 && (pointerButtons_[b] & f); }
    static bool Set(std::vector<uint8_t>& v, NameId n, bool held, std::vector<NameId>& touched, int& anyHeld);

    std::vector<float> axes_;
    std::vector<uint8_t> buttons_;
    std::vector<uint8_t> keys_;
    std::vector<NameId> touchedButtons_, touchedKeys_;
    int anyHeld_ = 0;
    glm::vec2 pointer_{0.0f};
    uint8_t pointerButtons_[3] = {0, 0, 0};
    float wheel_ = 0.0f;
    InputListener* listener_ = nullptr;
};

} // namespace engine
