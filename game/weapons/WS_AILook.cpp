/*
 * Aims and fires a turret without a player. While target is empty, Update only calls ChooseTarget;
 * from the next frame on it turns toward the target, launches while facing it, and drops it after
 * the hold time so that a new search follows. A target that has been destroyed empties the handle
 * and leads to the same search.
 */
#include "game/weapons/WS_AILook.h"

#include <limits>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"
#include "game/weapons/RotationMath.h"
#include "game/weapons/WS_WeaponController.h"

namespace game {

namespace {
// A target is kept this long before the turret looks again.
constexpr float kRetargetSeconds = 3.0f;
// Turning speed: share of the way to the target's rotation per second.
constexpr float kAimTurnRate = 3.0f;
// Fires when the target is within about 26 degrees of the forward axis.
constexpr float kFireCone = 0.9f;
} // namespace

void WS_AILook::Reflect(engine::TypeBuilder<WS_AILook>& t) {
    t.Field("TargetTag", &WS_AILook::TargetTag)
        .Field("Distance", &WS_AILook::Distance)
        .Field("indexWeapon", &WS_AILook::indexWeapon)
        .Field("target", &WS_AILook::target)
        .Field("weapon", &WS_AILook::weapon)
        .Field("timeAIattack", &WS_AILook::timeAIattack);
}

void WS_AILook::Start() { weapon = gameObject().GetComponent<WS_WeaponController>(); }

void WS_AILook::Update() {
    if (!target) {
        ChooseTarget();
        return;
    }
    engine::Transform& self = transform();
    const glm::vec3 toTarget = target->transform().position() - self.position();
    // Each frame covers a share of the angle still left, so the turn slows as it closes in: at 60
    // frames per second the share is 3 / 60 = 0.05.
    self.SetRotation(RotationMath::Lerp(self.rotation(), RotationMath::LookRotation(toTarget),
                                        engine::Time::deltaTime() * kAimTurnRate));
    const float len = glm::length(toTarget);
    // The length test avoids dividing by zero when the target sits on the turret. The forward axis
    // is read after the turn above, so a shot can go off in the frame that brings the target into
    // the cone.
    if (len > 1e-6f && glm::dot(toTarget / len, self.forward()) > kFireCone && weapon)
        weapon->LaunchWeapon(indexWeapon);
    if (engine::Time::time() > timeAIattack + kRetargetSeconds) target = nullptr;
}

void WS_AILook::ChooseTarget() {
    const engine::Engine& engine = engine::Engine::Current();
    const glm::vec3 here = transform().position();
    for (const std::string& tag : TargetTag) {
        found_.clear();
        engine.FindAllWithTag(tag, found_);
        if (found_.empty()) continue;
        // The limit starts again at Distance for each tag, so the last tag with an object in range
        // decides the target.
        float best = Distance;
        for (engine::GameObject* o : found_) {
            const float d = glm::distance(o->transform().position(), here);
            if (d >= best) continue;
            target = o;
            // Drawn again for each nearer candidate; the draw made for the final one stands. The
            // upper bound is excluded, so three launchers give 0, 1 or 2.
            if (weapon) indexWeapon = engine::Random::Range(0, static_cast<int>(weapon->WeaponLists.size()));
            timeAIattack = static_cast<float>(engine::Time::time());
            best = d;
        }
    }
    found_.clear();
}

} // namespace game
