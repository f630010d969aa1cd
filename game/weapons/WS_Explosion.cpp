#include "game/weapons/WS_Explosion.h"

#include "engine/audio/AudioClipCodec.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Physics.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/random/Random.h"

namespace game {

void WS_Explosion::Reflect(engine::TypeBuilder<WS_Explosion>& t) {
    t.Field("Force", &WS_Explosion::Force).Field("Radius", &WS_Explosion::Radius).Field("Sounds", &WS_Explosion::Sounds);
}

void WS_Explosion::Awake() {
    engine::AudioSource* source = gameObject().GetComponent<engine::AudioSource>();
    if (!source) {
        source = gameObject().AddComponent<engine::AudioSource>();
        source->playOnAwake = false;
        source->spatialBlend = 1.0f;
    }
    speaker_ = source;
}

void WS_Explosion::OnEnable() {
    const glm::vec3 centre = transform().position();
    const float radius = static_cast<float>(Radius);
    engine::Physics::OverlapSphere(centre, radius, overlap_);
    engine::AudioSource* speaker = speaker_.get();
    if (speaker && !speaker->enabled()) speaker->SetEnabled(true);  // a pooled effect wakes its parts in order
    if (!Sounds.empty() && speaker)
        speaker->PlayOneShot(Sounds[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(Sounds.size())))]);
    bodiesPushed_ = 0;
    for (engine::Collider* collider : overlap_) {
        if (!collider || collider->IsDestroying()) continue;
        engine::Rigidbody* body = collider->gameObject().GetComponent<engine::Rigidbody>();
        if (!body) continue;
        body->SetUseGravity(true);
        body->SetKinematic(false);
        body->AddExplosionForce(static_cast<float>(Force), centre, radius, 3.0f);
        ++bodiesPushed_;
    }
}

} // namespace game
