/*
 * Walks the broadphase along a ray and tests each accepted object's shape, solving spheres,
 * capsules and boxes in closed form. Analytic moves the ray into the shape's space, picks the
 * solver and turns the normal back to world space; Report then hands the hit to the caller's
 * callback. Compounds are tested child by child when all children qualify, and other shapes go to
 * Bullet. Fractions run from 0 at `from` to 1 at `to` throughout, so hits from either route
 * compare directly.
 */
#include "engine/physics/ExactRayTest.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_internal {

namespace {

struct LocalHit {
    btScalar fraction;
    btVector3 normal;  // in the shape's space
};

// Entry of the ray p + t*d (t in [0, 1]) into a sphere at the origin; a start inside misses.
bool RaySphere(const btVector3& p, const btVector3& d, btScalar r, LocalHit& hit) {
    // Solves a*t^2 + 2*b*t + c = 0 for the smaller root. With p = (-3,0,0), d = (4,0,0), r = 1: c
    // = 8, a = 16, b = -12, disc = 16, so t = (12 - 4) / 16 = 0.5 and the normal is (-1,0,0). A
    // start exactly on the surface (c = 0) counts as inside.
    const btScalar c = p.length2() - r * r;
    if (c <= 0) return false;
    const btScalar a = d.length2();
    const btScalar b = p.dot(d);
    if (b >= 0 || a <= 0) return false;
    const btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    const btScalar t = (-b - std::sqrt(disc)) / a;
    if (t < 0 || t > 1) return false;
    hit.fraction = t;
    hit.normal = (p + d * t) / r;
    return true;
}

// Entry into a capsule along `axis` (0, 1, 2) of half height `h` (of the cylinder) and radius `r`.
bool RayCapsule(const btVector3& p, const btVector3& d, int axis, btScalar h, btScalar r, LocalHit& hit) {
    const btScalar along = std::clamp(p[axis], -h, h);
    btVector3 nearest(0, 0, 0);
    nearest[axis] = along;
    if ((p - nearest).length2() <= r * r) return false;  // starts inside
    bool found = false;
    // A fraction of 2 lies beyond the ray's end, so the first valid cap hit beats it.
    LocalHit best{2, btVector3(0, 0, 0)};
    // The cylinder's side: the ray projected across the axis.
    btVector3 pp = p, dd = d;
    pp[axis] = 0;
    dd[axis] = 0;
    const btScalar a = dd.length2();
    // Zero means the ray runs parallel to the axis and can enter only through a cap.
    if (a > 0) {
        const btScalar b = pp.dot(dd);
        const btScalar c = pp.length2() - r * r;
        const btScalar disc = b * b - a * c;
        // A start within the infinite cylinder (c <= 0) but outside the capsule lies past an end,
        // so again only a cap can be entered.
        if (disc >= 0 && c > 0 && b < 0) {
            const btScalar t = (-b - std::sqrt(disc)) / a;
            const btScalar y = p[axis] + d[axis] * t;
            if (t >= 0 && t <= 1 && y >= -h && y <= h) {
                best.fraction = t;
                best.normal = (pp + dd * t) / r;
                found = true;
            }
        }
    }
    // The two caps.
    for (btScalar end : {-h, h}) {
        btVector3 centre(0, 0, 0);
        centre[axis] = end;
        LocalHit cap;
        if (RaySphere(p - centre, d, r, cap) && cap.fraction < best.fraction) {
            const btScalar y = p[axis] + d[axis] * cap.fraction;
            // Only the outer half of each end sphere is capsule surface; the other half is buried
            // in the cylinder, and a hit there must not count.
            if ((end < 0 && y <= end) || (end > 0 && y >= end)) {
                best = cap;
                found = true;
            }
        }
    }
    if (found) hit = best;
    return found;
}

// Entry into a box of half extents `half`, by slabs; a start inside misses.
bool RayBox(const btVector3& p, const btVector3& d, const btVector3& half, LocalHit& hit) {
    // The comparison is strict, so a start on a face still goes through the slab test and can hit
    // at fraction 0.
    if (std::abs(p.x()) < half.x() && std::abs(p.y()) < half.y() && std::abs(p.z()) < half.z()) return false;
    btScalar enter = -1, exit = 2;
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab cannot cross its planes: it misses if it starts outside
        // them, otherwise the slab sets no limit. Skipping it also avoids dividing by zero.
        if (d[i] == 0) {
            if (p[i] < -half[i] || p[i] > half[i]) return false;
            continue;
        }
        const btScalar inv = 1 / d[i];
        btScalar t0 = (-half[i] - p[i]) * inv, t1 = (half[i] - p[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        // The box is entered when the last slab is entered, and that slab's axis gives the face.
        // For half extents of 1, p = (-3,-1.25,0) and d = (4,1,0), x is entered at 0.5 and y at
        // 0.25, so the hit is at 0.5 with normal (-1,0,0).
        if (t0 > enter) {
            enter = t0;
            enterAxis = i;
        }
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    if (enterAxis < 0 || enter < 0 || enter > 1) return false;
    hit.fraction = enter;
    hit.normal = btVector3(0, 0, 0);
    hit.normal[enterAxis] = d[enterAxis] > 0 ? -1 : 1;
    return true;
}

// The exact test of one shape placed at `t`; false when the shape is not one of those.
bool Analytic(const btCollisionShape& shape, const btTransform& t, const btVector3& from, const btVector3& to,
              bool& hitFound, LocalHit& hit, btVector3& worldNormal) {
    const int type = shape.getShapeType();
    if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE && type != BOX_SHAPE_PROXYTYPE) return false;
    const btTransform inv = t.inverse();
    const btVector3 p = inv * from;
    // Only the rotation applies to a direction. It keeps lengths, so the fraction found in shape
    // space holds in the world; `t` must therefore carry no scale.
    const btVector3 d = inv.getBasis() * (to - from);
    switch (type) {
    case SPHERE_SHAPE_PROXYTYPE:
        hitFound = RaySphere(p, d, static_cast<const btSphereShape&>(shape).getRadius(), hit);
        break;
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        hitFound = RayCapsule(p, d, capsule.getUpAxis(), capsule.getHalfHeight(), capsule.getRadius(), hit);
        break;
    }
    default:
        // Bullet stores box extents reduced by the collision margin; this getter adds it back to
        // give the full size.
        hitFound = RayBox(p, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), hit);
        break;
    }
    if (hitFound) worldNormal = t.getBasis() * hit.normal;
    return true;
}

void Report(const btCollisionObject& object, int child, const LocalHit& hit, const btVector3& worldNormal,
            btCollisionWorld::RayResultCallback& result) {
    // On a tie the first hit reported stays. A callback still at its starting fraction of 1 also
    // gets no hit lying exactly at the ray's end.
    if (hit.fraction >= result.m_closestHitFraction) return;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = -1;
    info.m_triangleIndex = child;
    // `info` lives on this stack frame, so the callback may read it only during the call. A lone
    // shape passes null, which RayCollector reads as child -1.
    btCollisionWorld::LocalRayResult r(&object, child >= 0 ? &info : nullptr, worldNormal, hit.fraction);
    result.addSingleResult(r, true);
}

// Whether every child of a compound can be tested exactly (and the compound has no tree
// of its own to walk).
bool AllChildrenAnalytic(const btCompoundShape& compound) {
    if (compound.getDynamicAabbTree()) return false;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        const int type = compound.getChildShape(i)->getShapeType();
        if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE && type != BOX_SHAPE_PROXYTYPE)
            return false;
    }
    return true;
}

// Broadphase visitor for one ray. The base class fields set in the constructor guide the tree walk
// and must describe the same segment as `from` and `to`: inverse unit direction, its signs, and
// the length as `m_lambda_max`. The two transforms serve Bullet's fallback test.
struct WalkCallback : btBroadphaseRayCallback {
    btVector3 from, to;
    btTransform fromTrans, toTrans;
    btCollisionWorld::RayResultCallback& result;

    WalkCallback(const btVector3& f, const btVector3& t, btCollisionWorld::RayResultCallback& r)
        : from(f), to(t), result(r) {
        fromTrans.setIdentity();
        fromTrans.setOrigin(f);
        toTrans.setIdentity();
        toTrans.setOrigin(t);
        btVector3 dir = t - f;
        dir.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(t - f);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be closer than a hit at fraction 0.
        if (result.m_closestHitFraction == 0) return false;
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!result.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape& shape = *object->getCollisionShape();
        const btTransform& t = object->getWorldTransform();
        bool hit = false;
        LocalHit local;
        btVector3 normal;
        // The return value means the shape was handled, while `hit` tells whether it was struck.
        // An exact miss must return here too, or Bullet would test the shape again.
        if (Analytic(shape, t, from, to, hit, local, normal)) {
            if (hit) Report(*object, -1, local, normal, result);
            return true;
        }
        if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE &&
            AllChildrenAnalytic(static_cast<const btCompoundShape&>(shape))) {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                const btTransform childT = t * compound.getChildTransform(i);
                // Each child is reported separately, and the callback's closest fraction sorts out
                // which one wins.
                if (Analytic(*compound.getChildShape(i), childT, from, to, hit, local, normal) && hit)
                    Report(*object, i, local, normal, result);
            }
            return true;
        }
        btCollisionWorld::rayTestSingle(fromTrans, toTrans, object, &shape, t, result);
        return true;
    }
};

} // namespace

void ExactRayTest(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                  btCollisionWorld::RayResultCallback& result) {
    WalkCallback walk(from, to, result);
    // Calls `process` for proxies whose bounding boxes the ray may cross, in no promised order of
    // distance, which is why Report compares fractions.
    world.getBroadphase()->rayTest(from, to, walk);
}

} // namespace engine::physics_internal
