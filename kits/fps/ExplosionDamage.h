#pragma once
// One blast: every collider meeting the sphere is gathered; damage receivers (found
// through hit zones or directly) take the blast once each, at the falloff of their
// nearest collider; other objects answering "ApplyDamage" get the same amount by
// message, once each; rigid bodies get one explosion push each. Objects under
// `source` (the grenade or barrel going off) are left out.
#include <glm/glm.hpp>

#include "kits/fps/ExplosionSettings.h"

namespace engine {
class GameObject;
}

namespace kits {

class ExplosionDamage {
public:
    struct Result {
        int receiversHit = 0;
        int messagesSent = 0;
        int bodiesPushed = 0;
    };

    static Result Explode(const ExplosionSettings& settings, const glm::vec3& centre, engine::GameObject* attacker,
                          engine::GameObject* source = nullptr);
    // Damage at that distance from the centre.
    static float DamageAt(const ExplosionSettings& settings, float distance);
};

} // namespace kits
