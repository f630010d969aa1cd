#include "game/economy/PreviewTurntable.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"

namespace game {

void PreviewTurntable::Reflect(engine::TypeBuilder<PreviewTurntable>& t) {
    t.Field("degreesPerSecond", &PreviewTurntable::degreesPerSecond);
}

void PreviewTurntable::Update() {
    // About the parent's vertical axis, so a tilted model keeps its tilt.
    const float angle = glm::radians(degreesPerSecond * engine::Time::deltaTime());
    engine::Transform& t = transform();
    t.SetLocalRotation(glm::angleAxis(angle, glm::vec3(0.0f, 1.0f, 0.0f)) * t.localRotation());
}

} // namespace game
