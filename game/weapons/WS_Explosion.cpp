/*
 * Gives an explosion its sound and its push the moment the object is enabled. Awake attaches the
 * speaker first, then each OnEnable gathers the colliders in range, plays a sound and throws the
 * bodies it finds, leaving their number in bodiesPushed_.
 */
#include "game/weapons/WS_Explosion.h"

#include "engine/audio/AudioClipCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Physics.h"
#include "engine/physics/components/Rigidbody.h"

namespace game {

void WS_Explosion::Reflect(engine::TypeBuilder<WS_Explosion>& t) {
    t.Field("Force", &WS_Explosion::Force).Field("Radius", &WS_Explosion::Radius).Field("Sounds", &WS_Explosion::Sounds);
}

void WS_Explosion::Awake() { speaker_.Attach(gameObject()); }

void WS_Explosion::OnEnable() {
    const glm::vec3 centre = transform().position();
    const float radius = static_cast<float>(Radius);
    engine::Physics::OverlapSphere(centre, radius, overlap_);
    speaker_.PlayAny(Sounds);
    bodiesPushed_ = 0;
    for (engine::Collider* collider : overlap_) {
        if (!collider || collider->IsDestroying()) continue;
        // Only a body on the collider's own object is found; scenery without one is left alone.
        engine::Rigidbody* body = collider->gameObject().GetComponent<engine::Rigidbody>();
        if (!body) continue;
        body->SetUseGravity(true);
        // A kinematic body does not respond to forces, so this must come before the push. The body
        // stays non-kinematic afterwards.
        body->SetKinematic(false);
        body->AddExplosionForce(static_cast<float>(Force), centre, radius, 3.0f);
        ++bodiesPushed_;
    }
}

} // namespace game
