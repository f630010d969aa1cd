// Building the Bullet side of bodies from their records.
//   validation and shapes   checks of descriptions, sizes and volumes, MakeShape
//   building bodies         Detach, the Apply* settings, compound inertia, trigger
//                           objects, Rebuild and the deferred rebuilds (MarkForRebuild, Flush)
//   poses                   trigger objects following their body, SetPose
//   ignored pairs           RemoveIgnores
//   Bullet hooks            per-collider filtering and materials inside compounds
#include <algorithm>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <glm/vector_relational.hpp>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// --- validation and shapes -------------------------------------------------------------

namespace physics_internal {

// Builds messages such as "PhysicsWorld::SetMass: mass must be finite and > 0". Being noreturn, it
// lets callers go on as if the checked condition held.
[[noreturn]] void Fail(const char* where, const std::string& what) {
    throw std::invalid_argument(std::string("PhysicsWorld::") + where + ": " + what);
}

void RequireFinite(const char* where, const glm::vec3& v, const char* what) {
    if (!Finite(v)) Fail(where, std::string(what) + " is not finite");
}

void RequireFinite(const char* where, float v, const char* what) {
    if (!Finite(v)) Fail(where, std::string(what) + " is not finite");
}

void RequireNonNegative(const char* where, float v, const char* what) {
    // NaN compares false with everything, so v < 0 alone would let it through.
    if (!Finite(v) || v < 0.0f) Fail(where, std::string(what) + " must be a finite value >= 0");
}

// Accepts any quaternion with a usable length and returns it normalised: w = 2 with zero x, y, z
// becomes the identity. A NaN component or an overflowing sum shows up in len, so one test covers
// them all.
glm::quat RequireRotation(const char* where, const glm::quat& q) {
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!Finite(len) || len < 1e-6f) Fail(where, "rotation is not a valid quaternion");
    // The glm constructor takes w first.
    return glm::quat(q.w / len, q.x / len, q.y / len, q.z / len);
}

void RequireLayer(const char* where, int layer) {
    if (layer < 0 || layer > 31) Fail(where, "layer " + std::to_string(layer) + " is outside 0..31");
}

// Turns accepted but degenerate sizes into buildable ones. A zero box side becomes kMinExtent in
// half extent, and a capsule shorter than its two caps is raised to them: radius 0.5 with height
// 0.6 gets height 1. Volume and MakeShape both go through here, so mass shares match the real
// shapes.
Dims EffectiveDims(const ColliderDesc& d) {
    Dims out;
    out.half = glm::max(d.size * 0.5f, glm::vec3(kMinExtent));
    out.radius = std::max(d.radius, kMinExtent);
    out.height = std::max(d.height, 2.0f * out.radius);
    return out;
}

float Volume(const ColliderDesc& d) {
    Dims dims = EffectiveDims(d);
    const float pi = 3.14159265f;
    switch (d.shape) {
    // The factor 8 turns the product of three half extents into that of the full ones.
    case ColliderShape::Box: return 8.0f * dims.half.x * dims.half.y * dims.half.z;
    case ColliderShape::Sphere: return 4.0f / 3.0f * pi * dims.radius * dims.radius * dims.radius;
    case ColliderShape::Capsule:
        // Cylinder plus the two caps as one sphere: radius 0.5 and height 2 give about 0.785 +
        // 0.524 = 1.309.
        return pi * dims.radius * dims.radius * (dims.height - 2.0f * dims.radius) +
               4.0f / 3.0f * pi * dims.radius * dims.radius * dims.radius;
    }
    return 0.0f;
}

// Only the dimensions the chosen shape uses are checked, so a box may carry a meaningless radius.
// Zero sizes pass, as EffectiveDims raises them.
void ValidateCollider(const char* where, const ColliderDesc& d) {
    switch (d.shape) {
    case ColliderShape::Box:
        if (!Finite(d.size) || d.size.x < 0.0f || d.size.y < 0.0f || d.size.z < 0.0f)
            Fail(where, "box size must be finite and >= 0");
        break;
    case ColliderShape::Sphere: RequireNonNegative(where, d.radius, "sphere radius"); break;
    case ColliderShape::Capsule:
        RequireNonNegative(where, d.radius, "capsule radius");
        RequireNonNegative(where, d.height, "capsule height");
        if (d.direction < 0 || d.direction > 2) Fail(where, "capsule direction must be 0, 1 or 2");
        break;
    default: Fail(where, "unknown collider shape");
    }
    RequireFinite(where, d.center, "collider center");
    RequireRotation(where, d.rotation);
    RequireLayer(where, d.layer);
    RequireNonNegative(where, d.friction, "friction");
    // A restitution above 1 would make bodies gain energy at each bounce.
    if (!Finite(d.bounciness) || d.bounciness < 0.0f || d.bounciness > 1.0f)
        Fail(where, "bounciness must be within 0..1");
}

// Index of the spare list for a shape. Each Bullet class has its own number, including the three
// capsule axes, because a spare's memory is reused for an object of the same class. The mapping
// must agree with the classes MakeShape builds.
int ShapeKind(const ColliderDesc& d) {
    switch (d.shape) {
    case ColliderShape::Box: return 0;
    case ColliderShape::Sphere: return 1;
    case ColliderShape::Capsule: return d.direction == 0 ? 2 : d.direction == 2 ? 4 : 3;
    }
    return 0;
}

namespace {

// A T in `at` (storage of a destroyed T), or a newly allocated one.
template <class T, class... Args>
T* Construct(void* at, Args&&... args) {
    return at ? new (at) T(std::forward<Args>(args)...) : new T(std::forward<Args>(args)...);
}

} // namespace

std::unique_ptr<btConvexInternalShape> MakeShape(const ColliderDesc& d) { return MakeShape(d, nullptr); }

// A shape passed in `reuse` must be of the class that d leads to; TakeShape ensures this by
// choosing the spare list with ShapeKind. The new shape has no user data yet, so whoever stores it
// has to tag it before TaggedCollider can recognise it.
std::unique_ptr<btConvexInternalShape> MakeShape(const ColliderDesc& d, std::unique_ptr<btConvexInternalShape> reuse) {
    Dims dims = EffectiveDims(d);
    void* at = nullptr;
    if (reuse) {
        // Ownership is released first, or the unique_ptr would free the memory that the new shape
        // is about to occupy.
        btConvexInternalShape* old = reuse.release();
        old->~btConvexInternalShape(); // the same class is built in its place below
        at = old;
    }
    std::unique_ptr<btConvexInternalShape> shape;
    switch (d.shape) {
    case ColliderShape::Box: {
        auto* box = Construct<btBoxShape>(at, ToBt(dims.half));
        // The margin sits inside the box; keep it well below the thinnest side.
        float thinnest = std::min({dims.half.x, dims.half.y, dims.half.z});
        // With a smallest half extent of 0.04 the margin is at most 0.01. Setting it leaves the
        // outer size alone, since Bullet shrinks the inner box to match.
        box->setMargin(std::min(kBoxMargin, thinnest * 0.25f));
        shape.reset(box);
        break;
    }
    case ColliderShape::Sphere: shape.reset(Construct<btSphereShape>(at, dims.radius)); break;
    case ColliderShape::Capsule: {
        // Bullet measures a capsule between the centres of its caps: radius 0.5 and full height 2
        // give 1. EffectiveDims keeps this from going negative.
        float cylinder = dims.height - 2.0f * dims.radius;
        if (d.direction == 0) shape.reset(Construct<btCapsuleShapeX>(at, dims.radius, cylinder));
        else if (d.direction == 2) shape.reset(Construct<btCapsuleShapeZ>(at, dims.radius, cylinder));
        else shape.reset(Construct<btCapsuleShape>(at, dims.radius, cylinder));
        break;
    }
    }
    return shape;
}

} // namespace physics_internal

// --- building bodies -------------------------------------------------------------------

void PhysicsWorld::Impl::Detach(BodyRec& b) {
    // An object has a broadphase handle only while it is in the world, so detaching a body twice,
    // or one never added, does nothing.
    if (b.rigid && b.rigid->getBroadphaseHandle()) world.removeRigidBody(b.rigid.get());
    for (uint32_t slot : b.colliders) {
        ColliderRec* c = colliders.AtIndex(slot);
        if (c && c->object && c->object->getBroadphaseHandle()) world.removeCollisionObject(c->object.get());
    }
}

std::unique_ptr<btConvexInternalShape> PhysicsWorld::Impl::TakeShape(const ColliderDesc& d) {
    // Spares are taken from the back, so removing one moves no others.
    std::vector<std::unique_ptr<btConvexInternalShape>>& spares = spareShapes[ShapeKind(d)];
    std::unique_ptr<btConvexInternalShape> reuse;
    if (!spares.empty()) {
        reuse = std::move(spares.back());
        spares.pop_back();
    }
    return MakeShape(d, std::move(reuse));
}

// Rebuilds a spare in its own memory, so no state of the previous body survives. Spares stay live
// objects until then, which lets their unique_ptr destroy them normally if they are never used.
std::unique_ptr<btRigidBody> PhysicsWorld::Impl::TakeRigid(const btRigidBody::btRigidBodyConstructionInfo& info) {
    if (spareRigids.empty()) return std::make_unique<btRigidBody>(info);
    btRigidBody* rb = spareRigids.back().release();
    spareRigids.pop_back();
    rb->~btRigidBody();
    return std::unique_ptr<btRigidBody>(new (rb) btRigidBody(info));
}

std::vector<uint32_t> PhysicsWorld::Impl::TakeColliderList() {
    if (spareColliderLists.empty()) return {};
    // KeepParts cleared the list before storing it, so it arrives empty but with its capacity.
    std::vector<uint32_t> list = std::move(spareColliderLists.back());
    spareColliderLists.pop_back();
    return list;
}

void PhysicsWorld::Impl::KeepCompound(std::unique_ptr<btCompoundShape> compound) {
    if (!compound || compound->getDynamicAabbTree()) return; // trees are rare: let them go
    // The children are raw pointers to shapes owned by collider records, so a stored compound must
    // not keep them. Removing from the back keeps the remaining indices valid.
    for (int i = compound->getNumChildShapes() - 1; i >= 0; --i) compound->removeChildShapeByIndex(i);
    spareCompounds.push_back(std::move(compound));
}

void PhysicsWorld::Impl::KeepShape(ColliderRec& c) {
    // The kind comes from desc, so desc must still describe the shape that was built.
    if (c.shape) spareShapes[ShapeKind(c.desc)].push_back(std::move(c.shape));
}

// The body must already be detached: what goes into the pools may be destroyed and rebuilt for
// another body at any time.
void PhysicsWorld::Impl::KeepParts(BodyRec& b) {
    if (b.rigid) spareRigids.push_back(std::move(b.rigid));
    KeepCompound(std::move(b.compound));
    // Cleared before it is stored, as TakeColliderList hands the list out unchanged.
    b.colliders.clear();
    spareColliderLists.push_back(std::move(b.colliders));
}

// The factors make Bullet ignore forces and impulses along frozen axes, but they do not stop
// motion that is already there. The velocities are therefore masked too, or a body would keep
// coasting along an axis frozen in mid-flight.
void PhysicsWorld::Impl::ApplyFactors(BodyRec& b) {
    btRigidBody& rb = *b.rigid;
    btVector3 lin(b.freezePosition.x ? 0.0f : 1.0f, b.freezePosition.y ? 0.0f : 1.0f,
                  b.freezePosition.z ? 0.0f : 1.0f);
    btVector3 ang(b.freezeRotation.x ? 0.0f : 1.0f, b.freezeRotation.y ? 0.0f : 1.0f,
                  b.freezeRotation.z ? 0.0f : 1.0f);
    rb.setLinearFactor(lin);
    rb.setAngularFactor(ang);
    rb.setLinearVelocity(rb.getLinearVelocity() * lin);
    rb.setAngularVelocity(rb.getAngularVelocity() * ang);
    // The implicit gyroscopic term can spin a body about a locked axis.
    int flags = rb.getFlags();
    // One frozen axis is enough to turn the term off; it returns when all three are free again.
    if (glm::any(b.freezeRotation)) flags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    else flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
    rb.setFlags(flags);
}

// The flag keeps Bullet from overwriting the choice, since both the world's setGravity and
// addRigidBody assign gravity to bodies without it. Bullet multiplies the acceleration by the mass
// when it is set, so the mass must be set before this runs.
void PhysicsWorld::Impl::ApplyGravity(BodyRec& b) {
    btRigidBody& rb = *b.rigid;
    if (IsDynamic(b) && b.useGravity) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(world.getGravity());
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::Impl::ApplyContinuous(BodyRec& b) {
    btRigidBody& rb = *b.rigid;
    if (!IsDynamic(b) || !b.continuous || !b.hasSolid) {
        // A threshold of zero switches Bullet's swept test off.
        rb.setCcdMotionThreshold(0.0f);
        rb.setCcdSweptSphereRadius(0.0f);
        return;
    }
    btVector3 mn, mx;
    // Measured in the shape's own frame, so the result does not depend on how the body is turned
    // at the moment.
    rb.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    float smallest = std::max(kMinExtent, std::min({half.x(), half.y(), half.z()}));
    // For a box of 0.2 x 0.4 x 1 the sweep starts once a step moves the body more than 0.1, and
    // uses a sphere of radius 0.09. The sphere stays inside the shape, so it does not catch on
    // surfaces the body merely slides along.
    rb.setCcdMotionThreshold(smallest);
    rb.setCcdSweptSphereRadius(smallest * 0.9f);
}

// parts and masses run in parallel. Each part's moments are computed in its own axes, rotated into
// the body frame and shifted to the common centre of mass, which frameInverse makes the origin.
btVector3 PhysicsWorld::Impl::CompoundInertia(const std::vector<const ColliderRec*>& parts, const btTransform& frameInverse,
                                              const std::vector<float>& masses) {
    btMatrix3x3 total(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (size_t i = 0; i < parts.size(); ++i) {
        btVector3 diag;
        parts[i]->shape->calculateLocalInertia(masses[i], diag);
        btTransform local = frameInverse * ColliderLocal(parts[i]->desc);
        const btMatrix3x3& r = local.getBasis();
        btMatrix3x3 d(diag.x(), 0, 0, 0, diag.y(), 0, 0, 0, diag.z());
        // R * D * R^T expresses the part's diagonal tensor in the body's axes.
        btMatrix3x3 rotated = r * d * r.transpose();
        // Parallel axis: m (|o|^2 I - o o^T).
        const btVector3& o = local.getOrigin();
        float m = masses[i];
        // A part of mass 2 at offset (3, 0, 0) adds nothing about X and 2 * 9 = 18 about Y and
        // about Z.
        btMatrix3x3 shift(m * (o.dot(o) - o.x() * o.x()), -m * o.x() * o.y(), -m * o.x() * o.z(),
                          -m * o.y() * o.x(), m * (o.dot(o) - o.y() * o.y()), -m * o.y() * o.z(),
                          -m * o.z() * o.x(), -m * o.z() * o.y(), m * (o.dot(o) - o.z() * o.z()));
        for (int row = 0; row < 3; ++row) total[row] += rotated[row] + shift[row];
    }
    // Bullet keeps a diagonal tensor in the body frame; off-diagonal terms are dropped.
    return btVector3(total[0][0], total[1][1], total[2][2]);
}

// Gives a trigger collider its own collision object, placed directly from the body pose without
// the body's frame. The object is created once and set up again on later rebuilds; it must be out
// of the world at this point.
void PhysicsWorld::Impl::AttachOwnObject(const BodyRec& b, uint32_t bodySlot, uint32_t colliderSlot, ColliderRec& c,
                                         const btTransform& pose) {
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    btTransform t = pose * ColliderLocal(c.desc);
    o.setWorldTransform(t);
    o.setInterpolationWorldTransform(t);
    int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= b.kind == Kind::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
    o.setCollisionFlags(flags);
    // Triggers never sleep: a trigger moved next to a sleeping body must still
    // notice the overlap ending (two sleeping objects are not re-tested).
    o.forceActivationState(DISABLE_DEACTIVATION);
    o.setUserIndex(static_cast<int>(bodySlot));
    o.setUserIndex2(static_cast<int>(colliderSlot));
    o.setUserIndex3(kRoleTrigger);
    // Added last, because Bullet computes the broadphase box from the shape and transform set
    // above.
    world.addCollisionObject(&o);
}

// Brings the Bullet side in line with the record: sorts enabled colliders into solids and
// triggers, picks a shape and mass frame for the solids, reapplies the settings and puts
// everything back into the world. It works in shared scratch vectors, so it must not be entered
// again while running.
void PhysicsWorld::Impl::Rebuild(uint32_t slot) {
    BodyRec& b = *bodies.AtIndex(slot);
    // Read before the frame is replaced below, as the rigid body's transform only gives the body
    // pose together with the old frame.
    const btTransform pose = Pose(b);
    Detach(b);

    std::vector<const ColliderRec*>& solid = rebuildSolid;
    std::vector<uint32_t>& solidSlots = rebuildSolidSlots;
    solid.clear();
    solidSlots.clear();
    b.triggerCount = 0;
    for (uint32_t cs : b.colliders) {
        ColliderRec& c = *colliders.AtIndex(cs);
        if (!c.enabled) continue;
        if (c.desc.isTrigger) {
            ++b.triggerCount;
        } else {
            solid.push_back(&c);
            solidSlots.push_back(cs);
        }
    }

    const bool dynamic = IsDynamic(b);
    btCollisionShape* shape = nullptr;
    btVector3 inertia(0, 0, 0);
    btTransform frame = btTransform::getIdentity();
    int soloSlot = -1;
    if (solid.size() == 1) {
        shape = solid[0]->shape.get();
        // A lone collider's shape is used directly, so the rigid body takes over the collider's
        // centre and axes, and the shape's own diagonal inertia is valid as it is.
        frame = ColliderLocal(solid[0]->desc);
        soloSlot = static_cast<int>(solidSlots[0]);
        if (dynamic) solid[0]->shape->calculateLocalInertia(b.mass, inertia);
    } else {
        // Small compounds go without Bullet's per-compound tree: walking a handful of
        // children costs less, and rays and sweeps through a tree allocate a stack
        // on every query.
        const bool tree = solid.size() > kCompoundTreeChildren;
        // The body's compound (or a kept one) is emptied and filled again; it is out of
        // the world, so nothing Bullet tracks still refers to its children.
        if (b.compound && (b.compound->getDynamicAabbTree() != nullptr) != tree) {
            KeepCompound(std::move(b.compound));
        }
        if (b.compound) {
            for (int i = b.compound->getNumChildShapes() - 1; i >= 0; --i) b.compound->removeChildShapeByIndex(i);
        } else if (!tree && !spareCompounds.empty()) {
            b.compound = std::move(spareCompounds.back());
            spareCompounds.pop_back();
        } else {
            b.compound = std::make_unique<btCompoundShape>(tree, static_cast<int>(solid.size()));
        }
        std::vector<float>& masses = rebuildMasses;
        masses.assign(solid.size(), 0.0f);
        if (dynamic && !solid.empty()) {
            // Uniform density: the centre of mass is the volume-weighted centre.
            float totalVolume = 0.0f;
            for (const ColliderRec* c : solid) totalVolume += Volume(c->desc);
            glm::vec3 com(0.0f);
            for (size_t i = 0; i < solid.size(); ++i) {
                // Volumes 1 and 3 in a body of mass 8 give 2 and 6. With centres at x = 0 and x =
                // 4 the centre of mass lies at x = 3. If the total is not positive, the mass is
                // split evenly.
                float w = totalVolume > 0.0f ? Volume(solid[i]->desc) / totalVolume
                                             : 1.0f / static_cast<float>(solid.size());
                masses[i] = b.mass * w;
                com += solid[i]->desc.center * w;
            }
            frame.setOrigin(ToBt(com));
        }
        // Bullet takes the body's origin as its centre of mass, so children are stored relative to
        // the frame. Static and kinematic compounds keep the identity frame.
        btTransform inverse = frame.inverse();
        for (const ColliderRec* c : solid)
            b.compound->addChildShape(inverse * ColliderLocal(c->desc), c->shape.get());
        b.compound->recalculateLocalAabb(); // as a new compound's: only its children's bounds
        if (dynamic) {
            // A body without solids still needs some inertia, because Bullet treats zero as unable
            // to rotate; 2 kg gives 0.2 about each axis.
            inertia = solid.empty() ? btVector3(1, 1, 1) * (0.1f * b.mass) : CompoundInertia(solid, inverse, masses);
        }
        shape = b.compound.get();
    }
    if (solid.size() == 1) KeepCompound(std::move(b.compound)); // after the rigid body no longer uses it
    b.frame = frame;
    b.frameInverse = frame.inverse();
    b.hasSolid = !solid.empty();

    btRigidBody& rb = *b.rigid;
    rb.setCollisionShape(shape);
    // Mass 0 makes Bullet mark the body static, kinematic ones included, so the collision flags
    // have to be rewritten after this call.
    rb.setMassProps(dynamic ? b.mass : 0.0f, inertia);
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Without this flag Bullet does not call the contact-added callback for the body, and the
    // averaged materials would not be applied.
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kind == Kind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (b.kind == Kind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    // The old pose with the new frame: the body origin stays in place even when the centre of mass
    // moves.
    const btTransform worldFrame = pose * frame;
    rb.setWorldTransform(worldFrame);
    // Equal transforms leave no gap, so a kinematic body gets no velocity from being rebuilt.
    rb.setInterpolationWorldTransform(worldFrame);
    rb.updateInertiaTensor();
    rb.setDamping(0.0f, 0.0f);  // drag is applied in Step as v /= 1 + drag * dt
    rb.setUserIndex(static_cast<int>(slot));
    // Names the collider when the shape is used directly; -1 says it must be found through the
    // compound's child.
    rb.setUserIndex2(soloSlot);
    rb.setUserIndex3(kRoleBody);
    if (b.kind == Kind::Static) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
    }
    // These three need the shape, mass and transform set above, and gravity has to be settled
    // before addRigidBody.
    ApplyFactors(b);
    ApplyGravity(b);
    ApplyContinuous(b);
    if (b.kind == Kind::Kinematic) {
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else if (dynamic) {
        // Forced, because a plain state change is ignored on a body that was kinematic and so has
        // deactivation disabled.
        rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
    }
    // A static or kinematic body without solids has nothing to collide with and stays out of the
    // world; a dynamic one must still fall.
    if (dynamic || b.hasSolid) world.addRigidBody(&rb);

    for (uint32_t cs : b.colliders) {
        ColliderRec& c = *colliders.AtIndex(cs);
        if (c.enabled && c.desc.isTrigger) AttachOwnObject(b, slot, cs, c, pose);
    }
}

// Marking a body again adds an entry but makes the older ones void. After marks 5, 6 and 7 the
// record holds 7, so Flush skips the first two entries and rebuilds once.
void PhysicsWorld::Impl::MarkForRebuild(uint32_t slot) {
    BodyRec& b = *bodies.AtIndex(slot);
    b.rebuildMark = nextRebuildMark++;
    pendingRebuilds.push_back({slot, bodies.GenerationAt(slot), b.rebuildMark});
}

void PhysicsWorld::Impl::Flush() {
    if (pendingRebuilds.empty()) return;
    for (const PendingRebuild& p : pendingRebuilds) {
        // The generation keeps an entry of a destroyed body from rebuilding whichever body now has
        // its slot.
        BodyRec* b = bodies.Get({p.slot, p.generation});
        if (!b || b->rebuildMark != p.mark) continue;
        b->rebuildMark = 0;
        Rebuild(p.slot);
    }
    pendingRebuilds.clear();
    // Retired shapes become spares only now: until the rebuilds are done, a compound or rigid body
    // may still point to them, and a spare's memory can be reused at once.
    for (RetiredShape& r : retiredShapes) spareShapes[r.kind].push_back(std::move(r.shape));
    retiredShapes.clear();
}

// --- poses -----------------------------------------------------------------------------

void PhysicsWorld::Impl::SyncOwnObjects(BodyRec& b) {
    if (b.triggerCount == 0) return;
    const btTransform pose = Pose(b);
    for (uint32_t cs : b.colliders) {
        ColliderRec& c = *colliders.AtIndex(cs);
        // Passes over solid or disabled colliders, whose object is absent or not in the world.
        if (!c.object || !c.object->getBroadphaseHandle()) continue;
        btTransform t = pose * ColliderLocal(c.desc);
        c.object->setWorldTransform(t);
        c.object->setInterpolationWorldTransform(t);
        // Refreshes the broadphase box at once, so the trigger can be found at its new place
        // before the next step.
        world.updateSingleAabb(c.object.get());
    }
}

// `pose` is that of the body origin; the frame converts it to Bullet's centre-of-mass transform.
// The trigger objects come last because SyncOwnObjects reads the pose back from the body.
void PhysicsWorld::Impl::SetPose(BodyRec& b, const btTransform& pose, bool teleport) {
    btRigidBody& rb = *b.rigid;
    const btTransform worldFrame = pose * b.frame;
    rb.setWorldTransform(worldFrame);
    // A kinematic body's velocity comes from the gap between the interpolation
    // transform and the current one; closing it makes a teleport.
    if (teleport || b.kind != Kind::Kinematic) rb.setInterpolationWorldTransform(worldFrame);
    // The world-space inertia depends on the rotation just set.
    rb.updateInertiaTensor();
    if (rb.getBroadphaseHandle()) world.updateSingleAabb(&rb);
    if (IsDynamic(b)) rb.activate(true);
    SyncOwnObjects(b);
}

// --- ignored pairs ---------------------------------------------------------------------

void PhysicsWorld::Impl::RemoveIgnores(uint32_t slot) {
    ColliderRec& c = *colliders.AtIndex(slot);
    for (uint32_t other : c.ignored) {
        ColliderRec* o = colliders.AtIndex(other);
        // Entries are plain slot indices, so one left behind would make the next collider in this
        // slot ignored as well.
        if (o) o->ignored.erase(std::remove(o->ignored.begin(), o->ignored.end(), slot), o->ignored.end());
    }
    c.ignored.clear();
}

// --- Bullet hooks ----------------------------------------------------------------------

namespace physics_internal {

namespace {

// Finds the collider record behind a shape. The tag must be tested first, since the user pointer
// and index mean nothing on shapes without it, and those give null.
const ColliderRec* TaggedCollider(const btCollisionShape* s) {
    if (!s || s->getUserIndex2() != kShapeTag) return nullptr;
    auto* impl = static_cast<const PhysicsWorld::Impl*>(s->getUserPointer());
    return impl->colliders.AtIndex(static_cast<uint32_t>(s->getUserIndex()));
}

} // namespace

// Returns true when two shapes may collide. The broadphase decides for whole objects, yet children
// of one compound can differ in layer and ignored pairs, so each child pair is asked about here.
// Untagged shapes, or shapes from different worlds, are let through.
bool ChildPairFilter(const btCollisionShape* a, const btCollisionShape* b) {
    if (!a || !b || a->getUserIndex2() != kShapeTag || b->getUserIndex2() != kShapeTag) return true;
    if (a->getUserPointer() != b->getUserPointer()) return true;
    auto* impl = static_cast<const PhysicsWorld::Impl*>(a->getUserPointer());
    return impl->CollidersInteract(static_cast<uint32_t>(a->getUserIndex()), static_cast<uint32_t>(b->getUserIndex()));
}

// Friction and bounciness of a contact are the average of the two colliders'.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    // The wrapper holds the shape actually touched, which inside a compound is the child, so each
    // collider keeps its own material.
    const ColliderRec* c0 = TaggedCollider(w0->getCollisionShape());
    const ColliderRec* c1 = TaggedCollider(w1->getCollisionShape());
    if (!c0 || !c1) return true;
    // Replaces the value Bullet combined from the two objects: 0.6 and 0.2 give 0.4. If either
    // shape has no collider record, Bullet's values stand.
    cp.m_combinedFriction = 0.5f * (c0->desc.friction + c1->desc.friction);
    cp.m_combinedRestitution = 0.5f * (c0->desc.bounciness + c1->desc.bounciness);
    return true;
}

} // namespace physics_internal

} // namespace engine
