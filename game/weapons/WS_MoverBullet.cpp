/*
 * Keeps a pooled projectile flying. Awake stores the authored Speed, each OnEnable restores it and
 * books the return to the pool, and FixedUpdate steers the body before raising Speed for the next
 * step.
 */
#include "game/weapons/WS_MoverBullet.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/time/Time.h"
#include "game/weapons/WeaponPool.h"

namespace game {

void WS_MoverBullet::Reflect(engine::TypeBuilder<WS_MoverBullet>& t) {
    t.Base<WeaponBase>()
        .Field("Lifetime", &WS_MoverBullet::Lifetime)
        .Field("Speed", &WS_MoverBullet::Speed)
        .Field("SpeedMax", &WS_MoverBullet::SpeedMax)
        .Field("SpeedMult", &WS_MoverBullet::SpeedMult);
}

void WS_MoverBullet::Awake() { authoredSpeed_ = Speed; }

void WS_MoverBullet::OnEnable() {
    Speed = authoredSpeed_;
    // A reused body may still carry the velocity of its last flight.
    if (engine::Rigidbody* body = gameObject().GetComponent<engine::Rigidbody>()) body->SetVelocity(glm::vec3(0.0f));
    WeaponPool::Release(gameObject(), static_cast<float>(Lifetime));
}

void WS_MoverBullet::FixedUpdate() {
    engine::Rigidbody* body = gameObject().GetComponent<engine::Rigidbody>();
    if (!body) return;
    if (RigidbodyProjectile) {
        const glm::vec3 velocity = body->velocity();
        // A body at rest gives no direction to look along, so it keeps its heading.
        if (glm::dot(velocity, velocity) > 0.0f) transform().LookAt(transform().position() + velocity);
    } else {
        body->SetVelocity(transform().forward() * Speed);
    }
    // With the defaults 80 is not below 80, so the speed stays constant.
    if (Speed < SpeedMax) Speed += SpeedMult * engine::Time::fixedDeltaTime();
}

} // namespace game
