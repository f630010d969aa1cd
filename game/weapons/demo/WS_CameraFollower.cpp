/*
 * Moves the object each frame by a share of the remaining way, so the steps shrink as it closes
 * in; without a Target it stays put.
 */
#include "game/weapons/demo/WS_CameraFollower.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"

namespace game {

namespace {
constexpr float kFollowRate = 10.0f;  // share of the way per second
} // namespace

void WS_CameraFollower::Reflect(engine::TypeBuilder<WS_CameraFollower>& t) {
    t.Field("Target", &WS_CameraFollower::Target).Field("Offset", &WS_CameraFollower::Offset);
}

void WS_CameraFollower::Update() {
    if (!Target) return;
    engine::Transform& self = transform();
    // A frame of 0.02 s covers a fifth of the way; from 0.1 s up the cap of 1 lands on the goal,
    // not past it.
    const float f = std::min(1.0f, engine::Time::deltaTime() * kFollowRate);
    self.SetPosition(glm::mix(self.position(), Target->transform().position() + Offset, f));
}

} // namespace game
