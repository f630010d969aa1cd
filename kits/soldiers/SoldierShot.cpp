/*
 * Turns one shot into at most one dealt hit. Fire casts the ray, lets Resolve pick what stopped
 * it, and then passes the damage to the hit zone if there is one, else straight to the body's
 * receiver. Spread is separate: it bends an aim direction before the caller fires along it.
 */
#include "kits/soldiers/SoldierShot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/components/Collider.h"
#include "engine/random/Random.h"
#include "kits/combat/HitZone.h"
#include "kits/soldiers/AISoldier.h"

namespace kits {

ShotResult SoldierShot::Resolve(const std::vector<engine::RaycastHit>& hits, const engine::GameObject& shooter) {
    ShotResult result;
    const engine::GameObject& shooterRoot = AISoldier::BodyOf(shooter);
    size_t first = hits.size();
    for (size_t i = 0; i < hits.size(); ++i) {
        const engine::RaycastHit& h = hits[i];
        if (!h.collider) continue;
        engine::GameObject& obj = h.gameObject();
        if (obj.transform().IsChildOf(shooterRoot.transform())) continue;
        // A trigger doesn't stop a bullet unless it is a hit zone.
        if (h.collider->isTrigger() && !obj.GetComponent<HitZone>()) continue;
        first = i;
        break;
    }
    if (first == hits.size()) return result;

    const engine::RaycastHit& h = hits[first];
    engine::GameObject& obj = h.gameObject();
    result.hitSomething = true;
    result.point = h.point;
    result.object = &obj;
    result.receiver = FindDamageReceiver(obj);
    result.zone = obj.GetComponent<HitZone>();
    // A wall has no receiver, and a zone struck directly needs no search.
    if (!result.receiver || result.zone) return result;
    // Look deeper into the same body for the zone the bullet passes through.
    for (size_t i = first + 1; i < hits.size(); ++i) {
        const engine::RaycastHit& deeper = hits[i];
        // The hits are sorted by distance, so the search can end here: a body met at 10 m is
        // searched up to 11 m.
        if (deeper.distance > h.distance + kBodyDepth) break;
        if (!deeper.collider) continue;
        engine::GameObject& o = deeper.gameObject();
        HitZone* zone = o.GetComponent<HitZone>();
        // Comparing receivers keeps out the zones of another body standing close behind. The point
        // and object stay those of the first crossing.
        if (zone && zone->Receiver() == result.receiver) {
            result.zone = zone;
            break;
        }
    }
    return result;
}

ShotResult SoldierShot::Fire(const engine::GameObject& shooter, int team, const glm::vec3& origin,
                             const glm::vec3& direction, float range, const DamageInfo& damage) {
    ShotResult result;
    const float len = glm::length(direction);
    // The negated comparisons also refuse NaN, and a zero direction would divide by zero below.
    if (!(len > 1e-6f) || !(range > 0.0f) || !std::isfinite(len) || !std::isfinite(range)) return result;
    const glm::vec3 dir = direction / len;
    // Kept between shots; only read until the hit is resolved, before any damage is dealt.
    static std::vector<engine::RaycastHit> hits;
    engine::Physics::RaycastAll(origin, dir, range, engine::Physics::DefaultRaycastLayers, true, hits);
    result = Resolve(hits, shooter);
    if (!result.hitSomething) {
        result.point = origin + dir * range;
        return result;
    }
    // A corpse still stops the bullet: hitSomething is true and damaged stays false.
    if (!result.receiver || result.receiver->IsDead()) return result;
    // A negative team skips this check.
    if (team >= 0 && AISoldier::TeamOf(*result.object) == team) return result;

    DamageInfo hit = damage;
    hit.point = result.point;
    hit.direction = dir;
    if (result.zone) result.damaged = result.zone->Hit(hit);
    else {
        result.receiver->TakeDamage(hit);
        result.damaged = true;
    }
    return result;
}

glm::vec3 SoldierShot::Spread(const glm::vec3& aim, float spreadDegrees) {
    const float len = glm::length(aim);
    const glm::vec3 forward = len > 1e-6f ? aim / len : glm::vec3(0.0f, 0.0f, 1.0f);
    // Uniform over the cone's cap: the cosine of the angle off the aim is uniform.
    const float maxAngle = glm::radians(std::fabs(spreadDegrees));
    const float cosMax = std::cos(maxAngle);
    // With 60 degrees cosMax is 0.5, so a draw of 0.5 gives a cosine of 0.75, about 41 degrees off
    // the aim; a draw of 0 gives the aim itself.
    const float cosAngle = 1.0f - engine::Random::value() * (1.0f - cosMax);
    // Rounding could push the difference just below 0, and the root would be NaN.
    const float sinAngle = std::sqrt(std::max(0.0f, 1.0f - cosAngle * cosAngle));
    const float around = engine::Random::value() * 6.28318530718f;
    // Within about 8 degrees of vertical the y axis is nearly parallel to the aim and the cross
    // product would vanish, so the x axis is used.
    const glm::vec3 helper = std::fabs(forward.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 side = glm::normalize(glm::cross(helper, forward));
    const glm::vec3 up = glm::cross(forward, side);
    return glm::normalize(forward * cosAngle + (side * std::cos(around) + up * std::sin(around)) * sinAngle);
}

} // namespace kits
