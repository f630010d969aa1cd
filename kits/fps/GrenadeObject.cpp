/*
 * Runs an explosive from launch to blast. Launch records the thrower, starts the fuse, switches
 * off collisions with the thrower and sets the velocity; after that either Update, when the fuse
 * runs out, or OnCollisionEnter, on impact, calls Explode. Explode acts once, deals the damage and
 * destroys the object. Build makes a plain grenade in code, which still has to be launched by its
 * caller.
 */
#include "kits/fps/GrenadeObject.h"

#include <string>
#include <vector>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Collision.h"
#include "engine/physics/components/Physics.h"
#include "engine/physics/components/Rigidbody.h"
#include "engine/physics/components/SphereCollider.h"
#include "engine/time/Time.h"
#include "kits/fps/ExplosionDamage.h"

namespace kits {

void GrenadeObject::Reflect(engine::TypeBuilder<GrenadeObject>& t) {
    t.Field("fuseTime", &GrenadeObject::fuseTime)
        .Field("explodeOnImpact", &GrenadeObject::explodeOnImpact)
        .Field("explosion", &GrenadeObject::explosion)
        .Method("Explode", &GrenadeObject::Explode);
}

engine::GameObject* GrenadeObject::Build(const std::string& name, float radius, float mass, bool useGravity) {
    engine::GameObject* g = engine::GameObject::Create(name);
    g->transform().SetLocalScale(glm::vec3(radius * 2.0f));
    auto* body = g->AddComponent<engine::Rigidbody>();
    body->SetMass(mass);
    body->SetUseGravity(useGravity);
    // A small fast body could otherwise pass through a thin wall between two physics steps.
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
    g->AddComponent<engine::SphereCollider>();  // radius 0.5 in local units: `radius` once scaled
    auto* look = g->AddComponent<engine::MeshRenderer>();
    look->primitive = engine::PrimitiveType::Sphere;
    look->color = engine::Color{0.2f, 0.3f, 0.15f, 1.0f};
    g->AddComponent<GrenadeObject>();
    return g;
}

void GrenadeObject::Arm() {
    if (armed_) return;
    armed_ = true;
    // Stored as a moment in game time, so fuseTime must be set before arming; later changes have
    // no effect on a running fuse. A negative fuse counts as zero.
    explodeAt_ = engine::Time::time() + std::max(0.0f, fuseTime);
}

// Starts the fuse of a grenade that was placed rather than launched; after Launch it changes
// nothing, because the fuse is already armed.
void GrenadeObject::Start() { Arm(); }

void GrenadeObject::Launch(engine::GameObject* thrower, const glm::vec3& velocity) {
    thrower_ = thrower;
    // Lets Arm run again, so the fuse counts from the throw even if Start came first.
    armed_ = false;
    Arm();
    if (thrower) {
        std::vector<engine::Collider*> mine, theirs;
        gameObject().GetComponentsInChildren(mine, true);
        thrower->GetComponentsInChildren(theirs, true);
        // Collisions are ignored pair by pair, so this covers only the colliders both objects have
        // at launch.
        for (engine::Collider* a : mine)
            for (engine::Collider* b : theirs)
                if (a->colliderId().valid() && b->colliderId().valid()) engine::Physics::IgnoreCollision(*a, *b);
    }
    if (auto* body = GetComponent<engine::Rigidbody>()) body->SetVelocity(velocity);
}

void GrenadeObject::Update() {
    if (armed_ && !exploded_ && engine::Time::time() >= explodeAt_) Explode();
}

void GrenadeObject::OnCollisionEnter(const engine::Collision& collision) {
    if (!explodeOnImpact || exploded_) return;
    if (collision.gameObject && thrower_) {
        // Walks up from the object hit, so touching any child of the thrower does not set off the
        // explosive either.
        for (const engine::Transform* t = &collision.gameObject->transform(); t; t = t->parent())
            if (&t->gameObject() == thrower_.get()) return;
    }
    Explode();
}

void GrenadeObject::Explode() {
    if (exploded_) return;
    // Set before the damage goes out, so a call that comes back here during the blast returns at
    // once.
    exploded_ = true;
    ExplosionDamage::Explode(explosion, transform().position(), thrower_.get(), &gameObject());
    engine::Destroy(&gameObject());
}

} // namespace kits
