#pragma once
// An on-screen look area: while a finger drags on it, its movement since the last
// frame, in pixels times `sensitivity`, is written to two named axes (the same
// kind of value a mouse gives), 0 when the finger rests and after it lifts.
//
//   {"type": "TouchPad", "sensitivity": 0.1}
#include <string>

#include <glm/glm.hpp>

#include "engine/registry/MethodArg.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/touch/TouchControl.h"

namespace kits {

class TouchPad : public TouchControl {
public:
    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";
    float sensitivity = 0.1f;  // axis units per pixel moved

    void Awake() override;

    // This frame's movement written to the axes.
    glm::vec2 delta() const { return delta_; }

    static void Reflect(engine::TypeBuilder<TouchPad>& t);

protected:
    void TouchBegan(glm::vec2 screenPoint) override;
    void TouchMoved(glm::vec2 screenPoint) override;
    void TouchEnded() override;

private:
    void Write(glm::vec2 d);
    void Intern();

    glm::vec2 last_{0.0f};
    glm::vec2 delta_{0.0f};
    bool interned_ = false;
    std::string internedH_, internedV_;
    engine::NameId h_ = 0, v_ = 0;
};

} // namespace kits
