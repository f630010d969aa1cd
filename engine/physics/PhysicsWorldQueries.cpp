// PhysicsWorld: queries.
//   hits      a RayHit from a Bullet result
//   queries   Raycast, RaycastAll, OverlapSphere, SphereCast
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <tuple>

#include <glm/geometric.hpp>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/physics/ExactRayTest.h"
#include "engine/physics/PhysicsQueryCollectors.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// --- hits ------------------------------------------------------------------------------

RayHit PhysicsWorld::Impl::MakeHit(const btCollisionObject& o, int colliderSlot, const btVector3& point, const btVector3& normal,
                                   float distance) const {
    RayHit hit;
    // The slot must be non-negative and refer to a live collider: the record is dereferenced below
    // without a check, so callers drop a negative slot first. The id takes the slot's current
    // generation.
    hit.collider = ColliderKey(static_cast<uint32_t>(colliderSlot));
    hit.body = BodyKey(static_cast<uint32_t>(o.getUserIndex()));
    hit.userData = colliders.AtIndex(static_cast<uint32_t>(colliderSlot))->desc.userData;
    hit.point = ToGlm(point);
    btVector3 n = normal;
    // A zero normal stays zero here, since normalising it would divide by zero and hand NaN to the
    // caller.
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
    // Only NaN is refused. An infinite distance is accepted and cut to kMaxQueryDistance below.
    if (std::isnan(maxDistance)) Fail(where, "max distance is NaN");
    float len = glm::length(direction);
    // Written as a negated comparison, so zero and negative distances both end the query as a
    // plain miss, as does a direction too short to normalise.
    if (len < 1e-8f || !(maxDistance > 0.0f)) return false;
    // Direction (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8), so maxDistance is measured in
    // world units however long the caller's vector is.
    dir = direction / len;
    length = std::min(maxDistance, kMaxQueryDistance);
    return true;
}

} // namespace

std::optional<RayHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            uint32_t layerMask, bool hitTriggers) const {
    // Collider changes only mark their body, so without this the ray would meet the shapes from
    // before the last changes.
    impl_->Flush();
    glm::vec3 dir;
    float length;
    if (!PrepareQuery("Raycast", origin, direction, maxDistance, dir, length)) return std::nullopt;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCollector cb(*impl_, layerMask, hitTriggers, from, to, length);
    physics_internal::ExactRayTest(impl_->world, from, to, cb);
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
    // Cleared before the early return below, so a query that can hit nothing leaves an empty list
    // and not the previous results.
    hits.clear();
    glm::vec3 dir;
    float length;
    if (!PrepareQuery("RaycastAll", origin, direction, maxDistance, dir, length)) return;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCollector cb(*impl_, layerMask, hitTriggers, from, to, length);
    cb.all = &hits;
    physics_internal::ExactRayTest(impl_->world, from, to, cb);
    // Equal distances are ordered by collider slot, which makes the result independent of the
    // order in which hits were found: two hits at distance 2 on slots 7 and 3 come out as 3, 7.
    std::sort(hits.begin(), hits.end(), [](const RayHit& x, const RayHit& y) {
        return std::tie(x.distance, x.collider.index) < std::tie(y.distance, y.collider.index);
    });
}

namespace {

// Whether a sphere touches a convex shape placed at `t` (touching counts). Boxes,
// spheres and capsules, the shapes colliders are made of, are tested exactly;
// anything else goes through GJK.
bool SphereTouches(const btCollisionShape& shape, const btTransform& t, const btVector3& centre, float radius) {
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        // Squared lengths are compared to avoid a square root. Radii 1 and 0.5 give a reach of
        // 1.5, so centres exactly 1.5 apart still touch (2.25 <= 2.25).
        const float reach = radius + static_cast<const btSphereShape&>(shape).getRadius();
        return (t.getOrigin() - centre).length2() <= reach * reach;
    }
    case BOX_SHAPE_PROXYTYPE: {
        // Bullet stores box extents reduced by the collision margin; this getter adds it back, so
        // the test sees the full box.
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        const btVector3 local = t.invXform(centre);
        btVector3 nearest = local;
        // Clamping the centre to the box gives its nearest point, or the centre itself when it is
        // inside, for a distance of zero. With half sizes of 1 and a centre at (1.3, 1.4, 0) the
        // nearest point is (1, 1, 0), the squared distance 0.25, and a radius of 0.6 touches
        // (0.36).
        for (int axis = 0; axis < 3; ++axis) nearest[axis] = btClamped(local[axis], -half[axis], half[axis]);
        return (local - nearest).length2() <= radius * radius;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        const int up = capsule.getUpAxis();
        const btVector3 local = t.invXform(centre);
        btVector3 nearest(0, 0, 0);
        // Bullet's half height covers only the straight part, without the caps, so this is the
        // nearest point on the capsule's inner segment. With half height 0.5 along y, a centre at
        // (0.6, 1, 0) is 0.61 away squared; radii 0.5 and 0.25 reach 0.5625, so they do not touch.
        nearest[up] = btClamped(local[up], -capsule.getHalfHeight(), capsule.getHalfHeight());
        const float reach = radius + capsule.getRadius();
        return (local - nearest).length2() <= reach * reach;
    }
    default:
        // The cast below is valid only for convex shapes, so others count as not touched.
        if (!shape.isConvex()) return false;
        btGjkEpaSolver2::sResults result;
        return btGjkEpaSolver2::SignedDistance(centre, radius, static_cast<const btConvexShape*>(&shape), t, result) <=
               0.0f;
    }
}

// Broadphase leaf visitor for OverlapSphere: filters each object like the other
// queries, then tests the sphere against its shape or each child of a compound.
struct SphereOverlap : btDbvt::ICollide {
    const PhysicsWorld::Impl& impl;
    uint32_t mask;
    bool triggers;
    btVector3 centre;
    float radius;
    std::vector<uint32_t>& out;

    SphereOverlap(const PhysicsWorld::Impl& i, uint32_t m, bool t, const btVector3& c, float r, std::vector<uint32_t>& o)
        : impl(i), mask(m), triggers(t), centre(c), radius(r), out(o) {}

    void Process(const btDbvtNode* leaf) override {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        const auto& o = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // A compound passes this without a mask check, because its children can be on different
        // layers; they are checked one by one below. The -1 means no collider is asking, so ignore
        // lists play no part.
        if (!impl.QueryAccepts(o, mask, triggers, -1)) return;
        const btCollisionShape* shape = o.getCollisionShape();
        if (!shape) return;
        if (o.getUserIndex2() >= 0) {
            if (SphereTouches(*shape, o.getWorldTransform(), centre, radius))
                out.push_back(static_cast<uint32_t>(o.getUserIndex2()));
            return;
        }
        if (!shape->isCompound()) return;
        const auto& compound = *static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            const btCollisionShape& child = *compound.getChildShape(i);
            // A child without the tag gets slot -1, which ChildAccepts refuses, so its user index
            // is never taken for a collider slot.
            const int slot = child.getUserIndex2() == kShapeTag ? child.getUserIndex() : -1;
            if (!impl.ChildAccepts(slot, mask, -1)) continue;
            // Child transforms are relative to the compound, so the object's pose has to come
            // first in the product.
            if (SphereTouches(child, o.getWorldTransform() * compound.getChildTransform(i), centre, radius))
                out.push_back(static_cast<uint32_t>(slot));
        }
    }
};

} // namespace

// Walks the broadphase trees with a kept stack and tests shapes directly, so a
// query allocates nothing (Bullet's contactTest builds and frees a collision
// algorithm per compound it touches).
void PhysicsWorld::OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask,
                                 std::vector<ColliderId>& out, bool includeTriggers) const {
    impl_->Flush();
    RequireFinite("OverlapSphere", centre, "centre");
    RequireNonNegative("OverlapSphere", radius, "radius");
    out.clear();
    Impl& w = *impl_;
    // A radius of zero becomes a tiny sphere, so the call can serve as a point test.
    const float r = std::max(radius, kMinExtent);
    const btVector3 c = ToBt(centre);
    // The scratch list and the walk stack belong to the world, so overlap queries on one world
    // must not run at the same time.
    w.overlapScratch.clear();
    SphereOverlap visit(w, layerMask, includeTriggers, c, r, w.overlapScratch);
    const btDbvtVolume bounds = btDbvtVolume::FromCR(c, r);
    // The broadphase keeps moving and resting objects in separate trees, and both have to be
    // walked. The box around the sphere only preselects leaves; SphereTouches decides.
    for (const btDbvt& tree : w.broadphase.m_sets)
        tree.collideTVNoStackAlloc(tree.m_root, bounds, w.overlapStack, visit);
    // std::unique removes only neighbouring duplicates, so the sort must come first: 5, 2, 5
    // becomes 2, 5. It also gives callers a stable order by slot.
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
    // The sphere is shared by all casts of this world, so its radius is set anew before each
    // sweep.
    w.querySphere.setUnscaledRadius(std::max(radius, kMinExtent));
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    SweepCollector cb(w, layerMask, hitTriggers, from, to);
    cb.facing = ToBt(dir);  // a surface the sphere starts against but moves away from is not in the way
    w.world.convexSweepTest(&w.querySphere, btTransform(btQuaternion::getIdentity(), from),
                            btTransform(btQuaternion::getIdentity(), to), cb);
    // A hit that names no collider counts as a miss, because MakeHit needs a valid slot.
    if (!cb.hasHit() || cb.hitCollider < 0) return std::nullopt;
    // The fraction is the share of the path covered, so the distance is how far the sphere's
    // centre travels, not how far the contact point is from the origin: 0.25 of a length of 20
    // gives 5.
    return w.MakeHit(*cb.m_hitCollisionObject, cb.hitCollider, cb.m_hitPointWorld, cb.m_hitNormalWorld,
                     cb.m_closestHitFraction * length);
}

} // namespace engine
