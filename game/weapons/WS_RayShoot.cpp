/*
 * Resolves a whole shot in one call when the object is enabled. Fire finds the end point first,
 * because the explosion, the trail and the damage message all depend on it, and then books its own
 * return to the pool whether or not anything was hit.
 */
#include "game/weapons/WS_RayShoot.h"

#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Physics.h"
#include "game/weapons/WeaponPool.h"

namespace game {

namespace {

const engine::NameId kRayShootApplyDamage = engine::InternName("ApplyDamage");

} // namespace

void WS_RayShoot::Reflect(engine::TypeBuilder<WS_RayShoot>& t) {
    t.Base<WS_WeaponBase>()
        .Field("Range", &WS_RayShoot::Range)
        .Field("AimPoint", &WS_RayShoot::AimPoint)
        .Field("Explosion", &WS_RayShoot::Explosion)
        .Field("LifeTime", &WS_RayShoot::LifeTime)
        .Field("Trail", &WS_RayShoot::Trail);
}

void WS_RayShoot::OnEnable() { Fire(); }

void WS_RayShoot::Fire() {
    const glm::vec3 origin = transform().position();
    const glm::vec3 forward = transform().forward();
    const float range = static_cast<float>(Range);
    engine::GameObject* hitObject = nullptr;
    if (auto hit = engine::Physics::Raycast(origin, forward, range)) {
        AimPoint = hit->point;
        // A hit without a collider still sets the end point, but nobody receives the damage
        // message.
        if (hit->collider) hitObject = &hit->collider->gameObject();
    } else {
        // A miss ends at full range, so the explosion and trail still have a place to go.
        AimPoint = origin + forward * range;
    }
    if (Explosion) {
        if (engine::GameObject* effect = WeaponPool::Take(Explosion, AimPoint, transform().rotation())) {
            // The tags are handed over before Wake, so the effect already has them when it starts.
            if (WS_WeaponBase* carrier = effect->GetComponent<WS_WeaponBase>()) carrier->TargetTag = TargetTag;
            WeaponPool::Wake(*effect);
            WeaponPool::Release(*effect, WeaponPool::kEffectLifetime);
        }
    }
    if (hitObject) hitObject->SendMessage(kRayShootApplyDamage, engine::MethodArg(Damage));
    if (engine::LineRenderer* trail = Trail.get()) {
        // Points 0 and 1 are written below, so a shorter line is lengthened first; a longer one
        // keeps its extra points.
        if (trail->positionCount() < 2) trail->SetPositionCount(2);
        trail->SetPosition(0, origin);
        trail->SetPosition(1, AimPoint);
    }
    WeaponPool::Release(gameObject(), LifeTime);
}

} // namespace game
