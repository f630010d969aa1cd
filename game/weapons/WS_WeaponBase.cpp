/*
 * Registers the fields that damage carriers share and answers the ignore check through
 * WeaponBase::PassesIgnoreTags, so both bases follow one rule. TargetTag plays no part in that
 * check.
 */
#include "game/weapons/WS_WeaponBase.h"

#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "game/weapons/WeaponBase.h"

namespace game {

void WS_WeaponBase::Reflect(engine::TypeBuilder<WS_WeaponBase>& t) {
    t.Field("Effect", &WS_WeaponBase::Effect)
        .Field("Owner", &WS_WeaponBase::Owner)
        .Field("Damage", &WS_WeaponBase::Damage)
        .Field("TargetTag", &WS_WeaponBase::TargetTag)
        .Field("IgnoreTag", &WS_WeaponBase::IgnoreTag);
}

bool WS_WeaponBase::DoDamageCheck(const engine::GameObject* gob) const {
    return WeaponBase::PassesIgnoreTags(IgnoreTag, gob);
}

} // namespace game
