#pragma once
// Base of the damage carriers (WS_Damage, WS_ChainDamage, WS_RayShoot): the effect
// spawned on impact, who fired, the damage and the target and ignore tags.
#include <string>
#include <vector>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace game {

class WS_WeaponBase : public engine::Component {
public:
    engine::TemplateRef Effect;                // may be empty
    engine::Handle<engine::GameObject> Owner;
    float Damage = 20.0f;
    std::vector<std::string> TargetTag{"Enemy"};
    std::vector<std::string> IgnoreTag;

    // False when the object's tag equals an entry of IgnoreTag (or there is no object).
    bool DoDamageCheck(const engine::GameObject* gob) const;

    static void Reflect(engine::TypeBuilder<WS_WeaponBase>& t);
};

} // namespace game
