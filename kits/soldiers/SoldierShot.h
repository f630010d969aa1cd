#pragma once
// One bullet of a soldier: a ray from the muzzle. The first thing it meets outside
// the shooter's own body takes the hit. A body is usually wrapped in a capsule with
// its hit zones inside, so the ray's later crossings of the same body are searched
// for the hit zone it passes through; that zone's multiplier applies. Hits on the
// shooter's own side do nothing (no friendly fire) but still stop the bullet.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/components/Physics.h"
#include "kits/combat/DamageInfo.h"

namespace engine {
class GameObject;
}

namespace kits {

class HitZone;

struct ShotResult {
    bool hitSomething = false;
    glm::vec3 point{0.0f};                 // where the bullet stopped (the end of its range when nothing)
    engine::GameObject* object = nullptr;  // the object whose collider stopped it
    DamageReceiver* receiver = nullptr;    // the body it struck, if any
    HitZone* zone = nullptr;               // the hit zone it went through, if any
    bool damaged = false;                  // damage was passed on
};

class SoldierShot {
public:
    // How far past a body's first crossing the ray is searched for a hit zone.
    static constexpr float kBodyDepth = 1.0f;

    // Fires along `direction` (need not be normalised) up to `range`; `team` is the
    // shooter's side, `damage.attacker` the shooter.
    static ShotResult Fire(const engine::GameObject& shooter, int team, const glm::vec3& origin,
                           const glm::vec3& direction, float range, const DamageInfo& damage);

    // The hit taken from rays sorted nearest first, skipping the shooter's own
    // colliders and triggers that are not hit zones.
    static ShotResult Resolve(const std::vector<engine::RaycastHit>& hits, const engine::GameObject& shooter);

    // A direction at most `spreadDegrees` off `aim`, drawn with engine::Random.
    static glm::vec3 Spread(const glm::vec3& aim, float spreadDegrees);
};

} // namespace kits
