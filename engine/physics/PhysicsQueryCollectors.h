#pragma once
// Private to the PhysicsWorld sources: Bullet result callbacks that filter per
// collider (layer mask, triggers, ignored pairs), shared by queries and characters.
//   RayCollector       closest or every ray hit
//   SweepCollector     closest swept-shape hit, optionally only surfaces facing the motion
//   OverlapCollector   every collider touching a query object, and the deepest push out
#include <optional>
#include <vector>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine::physics_internal {

inline const btVector3 kNoDirection(0, 0, 0);

// Closest or every ray hit, filtered per collider.
struct RayCollector : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& impl;
    uint32_t mask;
    bool triggers;
    const btCollisionObject* self = nullptr;
    int selfCollider = -1;
    std::vector<RayHit>* all = nullptr;
    btVector3 from, to;
    float length;
    std::optional<RayHit> closest;

    RayCollector(const PhysicsWorld::Impl& i, uint32_t m, bool t, const btVector3& f, const btVector3& e, float len)
        : impl(i), mask(m), triggers(t), from(f), to(e), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != self && impl.QueryAccepts(*o, mask, triggers, selfCollider);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject& o = *r.m_collisionObject;
        int c = impl.ColliderOfObject(o, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!impl.ChildAccepts(c, mask, selfCollider)) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal : o.getWorldTransform().getBasis() * r.m_hitNormalLocal;
        btVector3 point = from.lerp(to, r.m_hitFraction);
        RayHit hit = impl.MakeHit(o, c, point, normal, r.m_hitFraction * length);
        if (all) {
            all->push_back(hit);
            return m_closestHitFraction;
        }
        closest = hit;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = &o;
        return r.m_hitFraction;
    }
};

// Closest swept-shape hit, filtered per collider; optionally only surfaces facing the motion.
struct SweepCollector : btCollisionWorld::ClosestConvexResultCallback {
    const PhysicsWorld::Impl& impl;
    uint32_t mask;
    bool triggers;
    const btCollisionObject* self = nullptr;
    int selfCollider = -1;
    btVector3 facing = kNoDirection;
    int hitCollider = -1;

    SweepCollector(const PhysicsWorld::Impl& i, uint32_t m, bool t, const btVector3& f, const btVector3& e)
        : ClosestConvexResultCallback(f, e), impl(i), mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != self && impl.QueryAccepts(*o, mask, triggers, selfCollider);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btCollisionObject& o = *r.m_hitCollisionObject;
        int c = impl.ColliderOfObject(o, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!impl.ChildAccepts(c, mask, selfCollider)) return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal : o.getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (!facing.isZero() && normal.dot(facing) >= -1e-4f) return m_closestHitFraction;
        hitCollider = c;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Every collider touching the query object (distance <= 0), filtered per collider.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld::Impl& impl;
    const btCollisionObject* query;
    const btCollisionObject* skip = nullptr;  // e.g. the character a resized capsule stands in for
    uint32_t mask;
    bool triggers;
    int selfCollider = -1;
    float tolerance = 0.0f;
    std::vector<uint32_t>* out = nullptr;  // collider slots found
    // Deepest penetration, for pushing a character out.
    btVector3 push = btVector3(0, 0, 0);
    float deepest = 0.0f;

    OverlapCollector(const PhysicsWorld::Impl& i, const btCollisionObject* q, uint32_t m, bool t)
        : impl(i), query(q), mask(m), triggers(t) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != query && o != skip && impl.QueryAccepts(*o, mask, triggers, selfCollider);
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        const bool queryIsA = w0->getCollisionObject() == query;
        const btCollisionObjectWrapper* other = queryIsA ? w1 : w0;
        const btCollisionShape* shape = other->getCollisionShape();
        int c = shape->getUserIndex2() == kShapeTag ? shape->getUserIndex() : -1;
        if (!impl.ChildAccepts(c, mask, selfCollider)) return 0;
        const float d = cp.getDistance();
        if (d > tolerance) return 0;
        if (out) out->push_back(static_cast<uint32_t>(c));
        if (d < deepest) {
            deepest = d;
            // The normal points from B to A; move the query object out along it.
            push = (queryIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * -d;
        }
        return 0;
    }
};

} // namespace engine::physics_internal
