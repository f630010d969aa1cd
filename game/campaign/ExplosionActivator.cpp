/*
 * Fires the particle systems directly under an object, through a static helper that other code can
 * also run on a root of its own.
 */
#include "game/campaign/ExplosionActivator.h"

#include <cmath>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/ParticleSystem.h"

namespace game {

void ExplosionActivator::Reflect(engine::TypeBuilder<ExplosionActivator>& t) {
    t.Field("partSys", &ExplosionActivator::partSys);
}

engine::ParticleSystem* ExplosionActivator::BurstChildren(engine::GameObject& root) {
    engine::ParticleSystem* last = nullptr;
    for (engine::Transform* child : root.transform().children()) {
        engine::ParticleSystem* particles = child->gameObject().GetComponent<engine::ParticleSystem>();
        if (!particles) continue;
        // nearbyint follows the current rounding mode, by default halves to even: a rate of 2.5
        // emits 2 particles and 3.5 emits 4.
        particles->Emit(static_cast<int>(std::nearbyint(particles->rateOverTime)));
        last = particles;
    }
    return last;
}

void ExplosionActivator::OnEnable() {
    // A pass that finds no particle system leaves the earlier partSys in place.
    if (engine::ParticleSystem* last = BurstChildren(gameObject())) partSys = last;
}

} // namespace game
