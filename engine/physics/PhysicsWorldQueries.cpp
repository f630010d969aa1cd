// PhysicsWorld: queries.
//   hits      a RayHit from a Bullet result
//   queries   Raycast, RaycastAll, OverlapSphere, SphereCast
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <tuple>

#include <glm/geometric.hpp>

#include "engine/physics/PhysicsQueryCollectors.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// --- hits ------------------------------------------------------------------------------

RayHit PhysicsWorld::Impl::MakeHit(const btCollisionObject& o, int colliderSlot, const btVector3& point, const btVector3& normal,
                                   float distance) const {
    RayHit hit;
    hit.collider = ColliderKey(static_cast<uint32_t>(colliderSlot));
    hit.body = BodyKey(static_cast<uint32_t>(o.getUserIndex()));
    hit.userData = colliders.AtIndex(static_cast<uint32_t>(colliderSlot))->desc.userData;
    hit.point = ToGlm(point);
    btVector3 n = normal;
    if (n.length2() > 0.0f) n.normalize();
    hit.normal = ToGlm(n);
    hit.distance = distance;
    return hit;
}

// --- queries ---------------------------------------------------------------------------

namespace {

// Normalised direction and clamped length of a query; false when nothing can be hit.
bool PrepareQuery(const char* where, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                  glm::vec3& dir, float& length) {
    RequireFinite(where, origin, "origin");
    RequireFinite(where, direction, "direction");
    if (std::isnan(maxDistance)) Fail(where, "max distance is NaN");
    float len = glm::length(direction);
    if (len < 1e-8f || !(maxDistance > 0.0f)) return false;
    dir = direction / len;
    length = std::min(maxDistance, kMaxQueryDistance);
    return true;
}

} // namespace

std::optional<RayHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            uint32_t layerMask, bool hitTriggers) const {
    impl_->Flush();
    glm::vec3 dir;
    float length;
    if (!PrepareQuery("Raycast", origin, direction, maxDistance, dir, length)) return std::nullopt;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCollector cb(*impl_, layerMask, hitTriggers, from, to, length);
    impl_->world.rayTest(from, to, cb);
    return cb.closest;
}

std::vector<RayHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                             uint32_t layerMask, bool hitTriggers) const {
    std::vector<RayHit> hits;
    RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers, hits);
    return hits;
}

void PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                              uint32_t layerMask, bool hitTriggers, std::vector<RayHit>& hits) const {
    impl_->Flush();
    hits.clear();
    glm::vec3 dir;
    float length;
    if (!PrepareQuery("RaycastAll", origin, direction, maxDistance, dir, length)) return;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCollector cb(*impl_, layerMask, hitTriggers, from, to, length);
    cb.all = &hits;
    impl_->world.rayTest(from, to, cb);
    std::sort(hits.begin(), hits.end(), [](const RayHit& x, const RayHit& y) {
        return std::tie(x.distance, x.collider.index) < std::tie(y.distance, y.collider.index);
    });
}

void PhysicsWorld::OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask,
                                 std::vector<ColliderId>& out, bool includeTriggers) const {
    impl_->Flush();
    RequireFinite("OverlapSphere", centre, "centre");
    RequireNonNegative("OverlapSphere", radius, "radius");
    out.clear();
    Impl& w = *impl_;
    w.querySphere.setUnscaledRadius(std::max(radius, kMinExtent));
    w.queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    w.overlapScratch.clear();
    OverlapCollector cb(w, &w.queryObject, layerMask, includeTriggers);
    cb.out = &w.overlapScratch;
    w.world.contactTest(&w.queryObject, cb);
    std::sort(w.overlapScratch.begin(), w.overlapScratch.end());
    w.overlapScratch.erase(std::unique(w.overlapScratch.begin(), w.overlapScratch.end()), w.overlapScratch.end());
    for (uint32_t slot : w.overlapScratch) out.push_back(w.ColliderKey(slot));
}

std::optional<RayHit> PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                               float maxDistance, uint32_t layerMask, bool hitTriggers) const {
    impl_->Flush();
    RequireNonNegative("SphereCast", radius, "radius");
    glm::vec3 dir;
    float length;
    if (!PrepareQuery("SphereCast", origin, direction, maxDistance, dir, length)) return std::nullopt;
    Impl& w = *impl_;
    w.querySphere.setUnscaledRadius(std::max(radius, kMinExtent));
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    SweepCollector cb(w, layerMask, hitTriggers, from, to);
    cb.facing = ToBt(dir);  // a surface the sphere starts against but moves away from is not in the way
    w.world.convexSweepTest(&w.querySphere, btTransform(btQuaternion::getIdentity(), from),
                            btTransform(btQuaternion::getIdentity(), to), cb);
    if (!cb.hasHit() || cb.hitCollider < 0) return std::nullopt;
    return w.MakeHit(*cb.m_hitCollisionObject, cb.hitCollider, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                     cb.m_closestHitFraction * length);
}

} // namespace engine
