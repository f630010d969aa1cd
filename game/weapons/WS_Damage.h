#pragma once
// The damage carrier of a bullet or missile. On impact it deals direct damage (only
// the first-person kit's player takes direct hits) or, when Explosive, area damage in
// ExplosionRadius: the player always, and with isPlayerBullet also enemy vehicles,
// helicopters, the kit's explosive objects and hit zones. A fuse (TimeActive) or a
// missile's lifetime sets it off too; activation spawns Effect and releases the
// carrier's object back to the weapon pool.
#include <vector>

#include "engine/registry/TypeBuilderFwd.h"
#include "game/weapons/WS_WeaponBase.h"

namespace engine {
class Collider;
struct Collision;
} // namespace engine

namespace game {

class WS_Damage : public WS_WeaponBase {
public:
    bool isPlayerBullet = false;
    bool Explosive = false;
    float ExplosionRadius = 20.0f;
    bool HitedActive = true;
    float TimeActive = 0.0f;
    float timetemp = 0.0f;  // game time when the fuse started

    void OnEnable() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    void Active();
    void ExplosionDamage();
    void NormalDamage(const engine::Collision& collision);
    // Direct damage to one object (what NormalDamage does for the collision's object).
    void NormalDamageTo(engine::GameObject& other);

    static void Reflect(engine::TypeBuilder<WS_Damage>& t);

private:
    bool spent_ = false;  // activated in this life; later calls do nothing
    std::vector<engine::Collider*> overlap_;
    std::vector<engine::Collider*> ownerColliders_;
};

} // namespace game
