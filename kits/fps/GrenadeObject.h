#pragma once
// A thrown or fired explosive: a physics body that goes off when its fuse runs out,
// or on its first impact when `explodeOnImpact` is set (the rocket). It never hits
// the one who threw it: collisions with the thrower's colliders are ignored.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/fps/ExplosionSettings.h"

namespace engine {
class GameObject;
}

namespace kits {

class GrenadeObject : public engine::Component {
public:
    float fuseTime = 3.0f;          // seconds from the throw (also a rocket's longest flight)
    bool explodeOnImpact = false;
    ExplosionSettings explosion;

    // Arms the fuse and keeps the thrower's colliders out of reach.
    void Launch(engine::GameObject* thrower, const glm::vec3& velocity);
    void Explode();
    bool exploded() const { return exploded_; }
    engine::GameObject* thrower() const { return thrower_.get(); }

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<GrenadeObject>& t);

    // A grenade made in code (a small sphere with a body), for when no template is given.
    static engine::GameObject* Build(const std::string& name, float radius, float mass, bool useGravity);

private:
    void Arm();

    engine::Handle<engine::GameObject> thrower_;
    bool armed_ = false;
    bool exploded_ = false;
    double explodeAt_ = 0.0;
};

} // namespace kits
