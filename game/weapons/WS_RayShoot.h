#pragma once
// Hit-scan shot: when enabled it casts a ray of Range along its forward axis, sends
// "ApplyDamage" with Damage to whatever it hits first, creates Explosion where the
// shot ends (handing it the shot's TargetTag), stretches its Trail from the muzzle to
// AimPoint and goes back to the pool after LifeTime.
#include <glm/glm.hpp>

#include "engine/content/TemplateRef.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "game/weapons/WS_WeaponBase.h"

namespace engine {
class LineRenderer;
}

namespace game {

class WS_RayShoot : public WS_WeaponBase {
public:
    int Range = 10000;
    glm::vec3 AimPoint{0.0f};
    engine::TemplateRef Explosion;
    float LifeTime = 1.0f;
    engine::Handle<engine::LineRenderer> Trail;

    void OnEnable() override;

    static void Reflect(engine::TypeBuilder<WS_RayShoot>& t);

private:
    void Fire();
};

} // namespace game
