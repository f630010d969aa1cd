#pragma once
// A one-shot burst each time its object is enabled: every direct child with a
// particle system emits at once as many particles as its rate over time (rounded).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
class ParticleSystem;
} // namespace engine

namespace game {

class ExplosionActivator : public engine::Component {
public:
    void OnEnable() override;

    // Bursts every direct child of `root` that has a particle system; returns the last
    // one burst (none when no child has one).
    static engine::ParticleSystem* BurstChildren(engine::GameObject& root);

    static void Reflect(engine::TypeBuilder<ExplosionActivator>& t);

private:
    engine::Handle<engine::ParticleSystem> partSys;
};

} // namespace game
