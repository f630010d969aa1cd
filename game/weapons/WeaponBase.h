#pragma once
// Base of the launcher and of the moving projectiles: who fired, the locked target
// handed to a homing projectile, the tags that count as targets and the tags that
// must never be damaged, and the spin a shot gives to a rotating part.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace game {

class WeaponBase : public engine::Component {
public:
    engine::Handle<engine::GameObject> Owner;   // the unit that fired
    engine::Handle<engine::GameObject> Target;  // locked target for homing
    std::vector<std::string> TargetTag{"Enemy"};
    std::vector<std::string> IgnoreTag;
    bool RigidbodyProjectile = false;
    glm::vec3 TorqueSpeedAxis{0.0f};            // degrees per second about each local axis
    engine::Handle<engine::GameObject> TorqueObject;

    // False when the object's tag equals an entry of IgnoreTag (or there is no object).
    bool DoDamageCheck(const engine::GameObject* gob) const { return PassesIgnoreTags(IgnoreTag, gob); }
    // The check shared with WS_WeaponBase.
    static bool PassesIgnoreTags(const std::vector<std::string>& ignoreTags, const engine::GameObject* gob);

    static void Reflect(engine::TypeBuilder<WeaponBase>& t);
};

} // namespace game
