#pragma once
// Straight-flying projectile: each physics step its body's velocity is its forward
// axis x Speed (or, with RigidbodyProjectile, it flies by physics and turns along its
// velocity); Speed grows by SpeedMult per second up to SpeedMax. It goes back to the
// weapon pool Lifetime seconds after it was fired.
#include "engine/registry/TypeBuilderFwd.h"
#include "game/weapons/WeaponBase.h"

namespace game {

class WS_MoverBullet : public WeaponBase {
public:
    int Lifetime = 3;
    float Speed = 80.0f;
    float SpeedMax = 80.0f;
    float SpeedMult = 1.0f;

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<WS_MoverBullet>& t);

private:
    float authoredSpeed_ = 80.0f;  // Speed restored for every shot of a pooled bullet
};

} // namespace game
