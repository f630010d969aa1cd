#pragma once
// A button that pulses (grows and shrinks about its own scale) while enabled, to
// draw the eye to it; disabling it puts the scale back.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class ButtonPulse : public engine::Component {
public:
    float amount = 0.12f;  // largest growth, as a share of the scale
    float rate = 1.5f;     // pulses per second (game time)

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<ButtonPulse>& t);

private:
    glm::vec3 baseScale_{1.0f};
    double startedAt_ = 0.0;
};

} // namespace game
