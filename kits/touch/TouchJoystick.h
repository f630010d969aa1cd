#pragma once
// An on-screen stick: a finger that comes down on its area drags the stick from
// the area's centre. The offset, limited to movementRange, becomes two named axes
// from -1 to 1 (right and up are positive); within the dead zone they read 0, and
// beyond it they are rescaled to still run smoothly from 0 to 1. Letting go puts
// both axes back to 0. An optional knob image follows the finger.
//
//   {"type": "TouchJoystick", "knob": "Controls/Stick/Knob", "movementRange": 90}
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Handle.h"
#include "engine/registry/MethodArg.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/touch/TouchControl.h"

namespace engine {
class RectTransform;
}

namespace kits {

class TouchJoystick : public TouchControl {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    float movementRange = 0.0f;  // canvas units; 0: half the area's smaller side
    float deadZone = 0.0f;       // fraction of the range
    engine::Handle<engine::RectTransform> knob;

    void Awake() override;

    // The stick's value now (0, 0 while nobody holds it).
    glm::vec2 value() const { return value_; }

    static void Reflect(engine::TypeBuilder<TouchJoystick>& t);

protected:
    void TouchBegan(glm::vec2 screenPoint) override { Follow(screenPoint); }
    void TouchMoved(glm::vec2 screenPoint) override { Follow(screenPoint); }
    void TouchEnded() override;

private:
    void Follow(glm::vec2 screenPoint);
    void Write(glm::vec2 v);
    void Intern();

    glm::vec2 value_{0.0f};
    glm::vec2 knobRest_{0.0f};
    bool interned_ = false;
    std::string internedH_, internedV_;
    engine::NameId h_ = 0, v_ = 0;
};

} // namespace kits
