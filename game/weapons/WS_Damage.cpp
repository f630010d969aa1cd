/*
 * Turns an impact or a timer into damage, once per life of a pooled carrier. OnEnable prepares the
 * new life, then either OnCollisionEnter or Update ends it by calling Active, which spawns the
 * effect, deals area damage when Explosive and releases the object. Direct damage is dealt in
 * OnCollisionEnter before Active. spent_ ties these paths together: whichever comes first wins,
 * and the rest do nothing until the next OnEnable.
 */
#include "game/weapons/WS_Damage.h"

#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Collision.h"
#include "engine/physics/components/Physics.h"
#include "engine/physics/components/SphereCollider.h"
#include "engine/time/Time.h"
#include "game/enemies/Enemy_VahicleController.h"
#include "game/enemies/HeliController.h"
#include "game/weapons/WeaponPool.h"
#include "kits/combat/HitZone.h"
#include "kits/fps/ExplosiveObject.h"
#include "kits/fps/FPSPlayer.h"

namespace game {

void WS_Damage::Reflect(engine::TypeBuilder<WS_Damage>& t) {
    t.Base<WS_WeaponBase>()
        .Field("isPlayerBullet", &WS_Damage::isPlayerBullet)
        .Field("Explosive", &WS_Damage::Explosive)
        .Field("ExplosionRadius", &WS_Damage::ExplosionRadius)
        .Field("HitedActive", &WS_Damage::HitedActive)
        .Field("TimeActive", &WS_Damage::TimeActive)
        .Field("timetemp", &WS_Damage::timetemp)
        .Method("Active", &WS_Damage::Active)
        .Method("ExplosionDamage", &WS_Damage::ExplosionDamage);
}

void WS_Damage::OnEnable() {
    spent_ = false;
    // A pooled carrier comes back with the collider its last direct hit switched off.
    if (auto* sphere = gameObject().GetComponent<engine::SphereCollider>()) sphere->SetEnabled(true);
    // Owner must be set before the object is enabled, because it is read only here. The pairs
    // cover every collider under the owner's root, so the shot does not strike the unit that fired
    // it; nothing is ignored if the owner's own object has no collider.
    engine::GameObject* owner = Owner.get();
    engine::Collider* own = gameObject().GetComponent<engine::Collider>();
    if (owner && own && owner->GetComponent<engine::Collider>()) {
        ownerColliders_.clear();
        owner->transform().root()->gameObject().GetComponentsInChildren<engine::Collider>(ownerColliders_, true);
        for (engine::Collider* other : ownerColliders_)
            if (other != own) engine::Physics::IgnoreCollision(*own, *other, true);
    }
    timetemp = static_cast<float>(engine::Time::time());
}

void WS_Damage::Update() {
    // With HitedActive and TimeActive 0 there is no fuse and this never fires. Without HitedActive
    // the fuse is the only trigger here, and a TimeActive of 0 sets it off at the first Update.
    // Started at 12 with TimeActive 2.5, it goes off at 14.5.
    if ((!HitedActive || TimeActive > 0.0f) && static_cast<float>(engine::Time::time()) >= timetemp + TimeActive) Active();
}

void WS_Damage::OnCollisionEnter(const engine::Collision& collision) {
    if (spent_ || !HitedActive || !collision.gameObject) return;
    engine::GameObject& other = *collision.gameObject;
    if (!DoDamageCheck(&other)) return;
    // Objects that share the carrier's tag neither take damage nor set it off, so shots with the
    // same tag pass over each other's hits.
    if (other.tag() == gameObject().tag()) return;
    // An Explosive carrier skips direct damage because Active deals the area damage; otherwise the
    // struck player would be hurt twice.
    if (!Explosive) NormalDamage(collision);
    Active();
}

void WS_Damage::NormalDamage(const engine::Collision& collision) {
    if (collision.gameObject) NormalDamageTo(*collision.gameObject);
}

void WS_Damage::NormalDamageTo(engine::GameObject& other) {
    // The search goes up through the parents, so hitting a collider on a child of the player
    // counts as hitting the player.
    if (auto* player = other.GetComponentInParent<kits::FPSPlayer>())
        player->ApplyDamage(Damage, nullptr, kits::DamageKind::Bullet);
    // Done whatever was struck, player or not; OnEnable switches it on again.
    if (auto* sphere = gameObject().GetComponent<engine::SphereCollider>()) sphere->SetEnabled(false);
}

void WS_Damage::Active() {
    if (spent_) return;
    // Set before any damage is dealt, so a call that comes back here as a result of the explosion
    // returns at once.
    spent_ = true;
    const glm::vec3 position = transform().position();
    if (Effect) {
        if (engine::GameObject* effect = WeaponPool::Spawn(Effect, position, transform().rotation()))
            WeaponPool::Release(*effect, WeaponPool::kEffectLifetime);
    }
    if (Explosive) ExplosionDamage();
    // Released last, since the effect and the explosion still read this object's transform.
    WeaponPool::Release(gameObject());
}

void WS_Damage::ExplosionDamage() {
    const glm::vec3 centre = transform().position();
    engine::Physics::OverlapSphere(centre, ExplosionRadius, overlap_);
    for (engine::Collider* collider : overlap_) {
        // Damage dealt earlier in this loop may already have begun to destroy an object further
        // down the list.
        if (!collider || collider->IsDestroying()) continue;
        engine::GameObject& object = collider->gameObject();
        if (object.IsDestroying() || !DoDamageCheck(&object)) continue;
        if (object.CompareTag("Player"))
            if (auto* player = object.GetComponent<kits::FPSPlayer>())
                player->ApplyDamage(Damage, nullptr, kits::DamageKind::Explosion);
        if (!isPlayerBullet) continue;
        if (auto* vehicle = object.GetComponent<Enemy_VahicleController>()) vehicle->ApplyDamage(Damage);
        if (auto* heli = object.GetComponent<HeliController>()) {
            // The helicopter is also given the main camera's position, or the world origin when
            // there is no main camera.
            const engine::Camera* cam = engine::Camera::main();
            heli->ApplyDamage(Damage, glm::vec3(0.0f), cam ? cam->transform().position() : glm::vec3(0.0f));
        }
        if (auto* explosive = object.GetComponent<kits::ExplosiveObject>()) explosive->ApplyDamage(Damage);
        if (auto* zone = object.GetComponent<kits::HitZone>()) {
            kits::DamageInfo info;
            info.amount = Damage;
            info.attacker = &gameObject();
            info.kind = kits::DamageKind::Explosion;
            info.point = centre;
            info.direction = glm::vec3(0.0f);
            zone->Hit(info);
        }
    }
}

} // namespace game
