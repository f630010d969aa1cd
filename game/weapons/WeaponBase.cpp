/*
 * Exposes the shared weapon fields by name through reflection and holds the tag filter that
 * DoDamageCheck passes its IgnoreTag list to.
 */
#include "game/weapons/WeaponBase.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"

namespace game {

void WeaponBase::Reflect(engine::TypeBuilder<WeaponBase>& t) {
    t.Field("Owner", &WeaponBase::Owner)
        .Field("Target", &WeaponBase::Target)
        .Field("TargetTag", &WeaponBase::TargetTag)
        .Field("IgnoreTag", &WeaponBase::IgnoreTag)
        .Field("RigidbodyProjectile", &WeaponBase::RigidbodyProjectile)
        .Field("TorqueSpeedAxis", &WeaponBase::TorqueSpeedAxis)
        .Field("TorqueObject", &WeaponBase::TorqueObject);
}

// An empty list passes any object except null. With the list {"Player"}, an object tagged Player
// fails and one tagged Enemy passes.
bool WeaponBase::PassesIgnoreTags(const std::vector<std::string>& ignoreTags, const engine::GameObject* gob) {
    if (!gob) return false;
    for (const std::string& tag : ignoreTags)
        if (gob->CompareTag(tag)) return false;
    return true;
}

} // namespace game
