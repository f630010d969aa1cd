#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <tuple>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/vector_relational.hpp>

#include "engine/physics/CharacterMotor.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/ShapeMesher.h"
#include "engine/physics/SlotMap.h"

namespace engine {

namespace {

// Marks collision shapes that belong to a PhysicsWorld (their user index is the
// collider slot and their user pointer the owning world).
constexpr int kShapeTag = 0x50687973;

// What a Bullet collision object stands for (its user index 3).
enum Role : int { kRoleBody = 0, kRoleTrigger = 1, kRoleCharacter = 2 };

enum class Kind : uint8_t { Static, Dynamic, Kinematic, Character };

constexpr float kMinExtent = 1e-3f;         // smallest half size a shape is built with
constexpr float kBoxMargin = 0.04f;         // Bullet's usual margin, shrunk for thin boxes
constexpr float kContactSlop = 0.005f;      // separation still counted as touching
constexpr float kMaxQueryDistance = 1e5f;   // rays and sweeps are clamped to this length
constexpr float kPenetrationTolerance = 1e-3f;
const glm::vec3 kWorldUp(0.0f, 1.0f, 0.0f);

btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
btTransform MakeTransform(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

[[noreturn]] void Fail(const char* where, const std::string& what) {
    throw std::invalid_argument(std::string("PhysicsWorld::") + where + ": " + what);
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const glm::vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

void RequireFinite(const char* where, const glm::vec3& v, const char* what) {
    if (!Finite(v)) Fail(where, std::string(what) + " is not finite");
}
void RequireFinite(const char* where, float v, const char* what) {
    if (!Finite(v)) Fail(where, std::string(what) + " is not finite");
}
void RequireNonNegative(const char* where, float v, const char* what) {
    if (!Finite(v) || v < 0.0f) Fail(where, std::string(what) + " must be a finite value >= 0");
}
glm::quat RequireRotation(const char* where, const glm::quat& q) {
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!Finite(len) || len < 1e-6f) Fail(where, "rotation is not a valid quaternion");
    return glm::quat(q.w / len, q.x / len, q.y / len, q.z / len);
}
void RequireLayer(const char* where, int layer) {
    if (layer < 0 || layer > 31) Fail(where, "layer " + std::to_string(layer) + " is outside 0..31");
}

// Sizes a collider is actually built with (degenerate sizes are clamped).
struct Dims {
    glm::vec3 half{0.5f};
    float radius = 0.5f;
    float height = 1.0f;  // full capsule height, never below 2 * radius
};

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
    case ColliderShape::Box: return 8.0f * dims.half.x * dims.half.y * dims.half.z;
    case ColliderShape::Sphere: return 4.0f / 3.0f * pi * dims.radius * dims.radius * dims.radius;
    case ColliderShape::Capsule:
        return pi * dims.radius * dims.radius * (dims.height - 2.0f * dims.radius) +
               4.0f / 3.0f * pi * dims.radius * dims.radius * dims.radius;
    }
    return 0.0f;
}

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
    if (!Finite(d.bounciness) || d.bounciness < 0.0f || d.bounciness > 1.0f)
        Fail(where, "bounciness must be within 0..1");
}

std::unique_ptr<btConvexInternalShape> MakeShape(const ColliderDesc& d) {
    Dims dims = EffectiveDims(d);
    std::unique_ptr<btConvexInternalShape> shape;
    switch (d.shape) {
    case ColliderShape::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(dims.half));
        // The margin sits inside the box; keep it well below the thinnest side.
        float thinnest = std::min({dims.half.x, dims.half.y, dims.half.z});
        box->setMargin(std::min(kBoxMargin, thinnest * 0.25f));
        shape = std::move(box);
        break;
    }
    case ColliderShape::Sphere: shape = std::make_unique<btSphereShape>(dims.radius); break;
    case ColliderShape::Capsule: {
        float cylinder = dims.height - 2.0f * dims.radius;
        if (d.direction == 0) shape = std::make_unique<btCapsuleShapeX>(dims.radius, cylinder);
        else if (d.direction == 2) shape = std::make_unique<btCapsuleShapeZ>(dims.radius, cylinder);
        else shape = std::make_unique<btCapsuleShape>(dims.radius, cylinder);
        break;
    }
    }
    return shape;
}

btTransform ColliderLocal(const ColliderDesc& d) { return MakeTransform(d.center, glm::normalize(d.rotation)); }

struct ColliderRec {
    uint32_t body = 0;
    ColliderDesc desc;
    bool enabled = true;
    std::unique_ptr<btConvexInternalShape> shape;
    // Stand-alone object for triggers (which must not push) and character capsules.
    std::unique_ptr<btCollisionObject> object;
    std::vector<uint32_t> ignored;  // collider slots whose contacts with this one are suppressed
};

struct CharacterRec {
    float radius = 0.5f;
    float height = 2.0f;
    float stepOffset = 0.3f;
    float slopeLimit = 45.0f;
    float skinWidth = 0.08f;
    glm::vec3 velocity{0.0f};
    CollisionFlags flags = CollisionFlags::None;
};

struct BodyRec {
    Kind kind = Kind::Dynamic;
    float mass = 1.0f;
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool continuous = false;
    glm::bvec3 freezePosition{false};
    glm::bvec3 freezeRotation{false};
    uint64_t userData = 0;
    std::vector<uint32_t> colliders;           // collider slots, in creation order
    // Carries the solid colliders and the pose. Its frame sits at `frame` relative
    // to the body origin: the single collider's pose, or the centre of mass of a
    // dynamic compound.
    std::unique_ptr<btRigidBody> rigid;
    std::unique_ptr<btCompoundShape> compound;
    btTransform frame = btTransform::getIdentity();
    btTransform frameInverse = btTransform::getIdentity();
    bool hasSolid = false;
    int triggerCount = 0;
    glm::vec3 stepVelocity{0.0f};              // dynamic: velocity when the last step began
    CharacterRec character;                    // kind == Character only
    uint64_t rebuildMark = 0;                  // last request for a rebuild (0: none pending)
};

bool ChildPairFilter(const btCollisionShape* a, const btCollisionShape* b);
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int);

} // namespace

struct PhysicsWorld::Impl {
    struct PairFilter : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return impl->PairAllowed(*static_cast<const btCollisionObject*>(p0->m_clientObject),
                                     *static_cast<const btCollisionObject*>(p1->m_clientObject));
        }
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    SlotMap<BodyRec> bodies;
    SlotMap<ColliderRec> colliders;
    uint32_t layerMatrix[32];
    ContactTracker tracker;
    float lastDt = 0.02f;

    // Bodies whose Bullet side waits for a rebuild. Collider changes only mark the
    // body, so adding or removing many colliders costs one rebuild, not one each;
    // everything that reads or drives Bullet calls Flush() first. Shapes of removed
    // colliders stay alive until then: a waiting compound may still list them.
    struct PendingRebuild {
        uint32_t slot;
        uint32_t generation;
        uint64_t mark;
    };
    std::vector<PendingRebuild> pendingRebuilds;
    std::vector<std::unique_ptr<btConvexInternalShape>> retiredShapes;
    uint64_t nextRebuildMark = 1;

    // Scratch for queries.
    btSphereShape querySphere{0.5f};
    btCollisionObject queryObject;
    std::vector<uint32_t> overlapScratch;

    Impl() {
        for (uint32_t& row : layerMatrix) row = ~0u;
        filter.impl = this;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        // Only awake objects get new bounds each step; whatever is moved by hand
        // (SetPose, trigger objects, characters) updates its own, so resting and
        // static colliders cost nothing per step.
        world.setForceUpdateAllAabbs(false);
        // Per-collider filtering and materials inside compound shapes go through
        // Bullet's global hooks; they only act on shapes tagged by a PhysicsWorld.
        gCompoundChildShapePairCallback = &ChildPairFilter;
        gCompoundCompoundChildShapePairCallback = &ChildPairFilter;
        gContactAddedCallback = &CombineMaterials;
        queryObject.setCollisionShape(&querySphere);
    }

    ~Impl() {
        bodies.ForEach([&](uint32_t, BodyRec& b) { Detach(b); });
    }

    // --- lookups ----------------------------------------------------------------
    BodyRec* AnyBody(uint32_t index, uint32_t generation) { return bodies.Get({index, generation}); }
    BodyRec* Body(BodyId id) {
        BodyRec* b = AnyBody(id.index, id.generation);
        return b && b->kind != Kind::Character ? b : nullptr;
    }
    BodyRec* Character(CharacterId id) {
        BodyRec* b = AnyBody(id.index, id.generation);
        return b && b->kind == Kind::Character ? b : nullptr;
    }
    ColliderRec* Collider(ColliderId id) { return colliders.Get({id.index, id.generation}); }
    ColliderId ColliderKey(uint32_t slot) const { return {slot, colliders.GenerationAt(slot)}; }
    BodyId BodyKey(uint32_t slot) const { return {slot, bodies.GenerationAt(slot)}; }

    static bool IsDynamic(const BodyRec& b) { return b.kind == Kind::Dynamic; }

    btCollisionObject* CharacterObject(BodyRec& b) { return colliders.AtIndex(b.colliders.front())->object.get(); }
    const btCollisionObject* CharacterObject(const BodyRec& b) const {
        return colliders.AtIndex(b.colliders.front())->object.get();
    }

    // Pose of the body origin.
    btTransform Pose(const BodyRec& b) const {
        if (b.kind == Kind::Character) return CharacterObject(b)->getWorldTransform();
        return b.rigid->getWorldTransform() * b.frameInverse;
    }

    // Collider slot a contact or query result refers to.
    int ColliderOfObject(const btCollisionObject& o, int childIndex) const {
        int c = o.getUserIndex2();
        if (c >= 0) return c;
        const btCollisionShape* s = o.getCollisionShape();
        if (s && s->isCompound()) {
            auto* compound = static_cast<const btCompoundShape*>(s);
            if (childIndex >= 0 && childIndex < compound->getNumChildShapes())
                return compound->getChildShape(childIndex)->getUserIndex();
        }
        return -1;
    }

    // --- filtering -----------------------------------------------------------------
    bool CollidersInteract(uint32_t a, uint32_t b) const {
        const ColliderRec* x = colliders.AtIndex(a);
        const ColliderRec* y = colliders.AtIndex(b);
        if (!x || !y) return false;
        if (!((layerMatrix[x->desc.layer] >> y->desc.layer) & 1u)) return false;
        const bool xSmaller = x->ignored.size() <= y->ignored.size();
        const std::vector<uint32_t>& list = xSmaller ? x->ignored : y->ignored;
        uint32_t other = xSmaller ? b : a;
        return std::find(list.begin(), list.end(), other) == list.end();
    }

    template <class F>
    static void ForEachColliderOf(const btCollisionObject& o, F&& f) {
        if (o.getUserIndex2() >= 0) {
            f(static_cast<uint32_t>(o.getUserIndex2()));
            return;
        }
        const btCollisionShape* s = o.getCollisionShape();
        if (!s || !s->isCompound()) return;
        auto* compound = static_cast<const btCompoundShape*>(s);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            f(static_cast<uint32_t>(compound->getChildShape(i)->getUserIndex()));
    }

    bool ObjectsInteract(const btCollisionObject& a, const btCollisionObject& b) const {
        bool any = false;
        ForEachColliderOf(a, [&](uint32_t ca) {
            if (any) return;
            ForEachColliderOf(b, [&](uint32_t cb) { any = any || CollidersInteract(ca, cb); });
        });
        return any;
    }

    // Broadphase filter: only pairs that can push each other or raise events.
    bool PairAllowed(const btCollisionObject& a, const btCollisionObject& b) const {
        if (a.getUserIndex() == b.getUserIndex()) return false;
        const BodyRec* ba = bodies.AtIndex(static_cast<uint32_t>(a.getUserIndex()));
        const BodyRec* bb = bodies.AtIndex(static_cast<uint32_t>(b.getUserIndex()));
        if (!ba || !bb) return false;
        bool trigger = a.getUserIndex3() == kRoleTrigger || b.getUserIndex3() == kRoleTrigger;
        if (trigger) {
            if (ba->kind == Kind::Static && bb->kind == Kind::Static) return false;
        } else if (!IsDynamic(*ba) && !IsDynamic(*bb)) {
            return false;
        }
        return ObjectsInteract(a, b);
    }

    bool ColliderInMask(int slot, uint32_t mask) const {
        const ColliderRec* c = slot >= 0 ? colliders.AtIndex(static_cast<uint32_t>(slot)) : nullptr;
        return c && ((mask >> c->desc.layer) & 1u);
    }

    // Broadphase-level acceptance for queries (compounds are checked per child later).
    bool QueryAccepts(const btCollisionObject& o, uint32_t mask, bool triggers, int self) const {
        if (o.getUserIndex3() == kRoleTrigger && !triggers) return false;
        if (o.getUserIndex2() < 0) return true;
        if (!ColliderInMask(o.getUserIndex2(), mask)) return false;
        return self < 0 || CollidersInteract(static_cast<uint32_t>(self), static_cast<uint32_t>(o.getUserIndex2()));
    }
    bool ChildAccepts(int slot, uint32_t mask, int self) const {
        if (!ColliderInMask(slot, mask)) return false;
        return self < 0 || CollidersInteract(static_cast<uint32_t>(self), static_cast<uint32_t>(slot));
    }

    // Changing filters does not touch pairs Bullet already tracks; re-inserting
    // the proxy drops them and re-runs the filter.
    void Refilter(btCollisionObject* o) {
        if (o && o->getBroadphaseHandle()) world.refreshBroadphaseProxy(o);
    }
    btCollisionObject* ObjectOfCollider(uint32_t slot) {
        ColliderRec* c = colliders.AtIndex(slot);
        if (!c) return nullptr;
        if (c->object) return c->object.get();
        BodyRec* b = bodies.AtIndex(c->body);
        return b && b->rigid ? b->rigid.get() : nullptr;
    }

    // --- building bodies -------------------------------------------------------------
    void Detach(BodyRec& b) {
        if (b.rigid && b.rigid->getBroadphaseHandle()) world.removeRigidBody(b.rigid.get());
        for (uint32_t slot : b.colliders) {
            ColliderRec* c = colliders.AtIndex(slot);
            if (c && c->object && c->object->getBroadphaseHandle()) world.removeCollisionObject(c->object.get());
        }
    }

    void ApplyFactors(BodyRec& b) {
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
        if (glm::any(b.freezeRotation)) flags &= ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
        else flags |= BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
        rb.setFlags(flags);
    }

    void ApplyGravity(BodyRec& b) {
        btRigidBody& rb = *b.rigid;
        if (IsDynamic(b) && b.useGravity) {
            rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(world.getGravity());
        } else {
            rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            rb.setGravity(btVector3(0, 0, 0));
        }
    }

    void ApplyContinuous(BodyRec& b) {
        btRigidBody& rb = *b.rigid;
        if (!IsDynamic(b) || !b.continuous || !b.hasSolid) {
            rb.setCcdMotionThreshold(0.0f);
            rb.setCcdSweptSphereRadius(0.0f);
            return;
        }
        btVector3 mn, mx;
        rb.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 half = (mx - mn) * 0.5f;
        float smallest = std::max(kMinExtent, std::min({half.x(), half.y(), half.z()}));
        rb.setCcdMotionThreshold(smallest);
        rb.setCcdSweptSphereRadius(smallest * 0.9f);
    }

    static btVector3 CompoundInertia(const std::vector<const ColliderRec*>& parts, const btTransform& frameInverse,
                                     const std::vector<float>& masses) {
        btMatrix3x3 total(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (size_t i = 0; i < parts.size(); ++i) {
            btVector3 diag;
            parts[i]->shape->calculateLocalInertia(masses[i], diag);
            btTransform local = frameInverse * ColliderLocal(parts[i]->desc);
            const btMatrix3x3& r = local.getBasis();
            btMatrix3x3 d(diag.x(), 0, 0, 0, diag.y(), 0, 0, 0, diag.z());
            btMatrix3x3 rotated = r * d * r.transpose();
            // Parallel axis: m (|o|^2 I - o o^T).
            const btVector3& o = local.getOrigin();
            float m = masses[i];
            btMatrix3x3 shift(m * (o.dot(o) - o.x() * o.x()), -m * o.x() * o.y(), -m * o.x() * o.z(),
                              -m * o.y() * o.x(), m * (o.dot(o) - o.y() * o.y()), -m * o.y() * o.z(),
                              -m * o.z() * o.x(), -m * o.z() * o.y(), m * (o.dot(o) - o.z() * o.z()));
            for (int row = 0; row < 3; ++row) total[row] += rotated[row] + shift[row];
        }
        // Bullet keeps a diagonal tensor in the body frame; off-diagonal terms are dropped.
        return btVector3(total[0][0], total[1][1], total[2][2]);
    }

    void AttachOwnObject(const BodyRec& b, uint32_t bodySlot, uint32_t colliderSlot, ColliderRec& c,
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
        world.addCollisionObject(&o);
    }

    // Rebuilds the Bullet side of a body from its records, keeping its pose and
    // velocity. Used whenever colliders, type or filters change.
    void Rebuild(uint32_t slot) {
        BodyRec& b = *bodies.AtIndex(slot);
        const btTransform pose = Pose(b);
        Detach(b);

        std::vector<const ColliderRec*> solid;
        std::vector<uint32_t> solidSlots;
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
        std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
        btCollisionShape* shape = nullptr;
        btVector3 inertia(0, 0, 0);
        btTransform frame = btTransform::getIdentity();
        int soloSlot = -1;
        if (solid.size() == 1) {
            shape = solid[0]->shape.get();
            frame = ColliderLocal(solid[0]->desc);
            soloSlot = static_cast<int>(solidSlots[0]);
            if (dynamic) solid[0]->shape->calculateLocalInertia(b.mass, inertia);
        } else {
            b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(solid.size()));
            std::vector<float> masses(solid.size(), 0.0f);
            if (dynamic && !solid.empty()) {
                // Uniform density: the centre of mass is the volume-weighted centre.
                float totalVolume = 0.0f;
                for (const ColliderRec* c : solid) totalVolume += Volume(c->desc);
                glm::vec3 com(0.0f);
                for (size_t i = 0; i < solid.size(); ++i) {
                    float w = totalVolume > 0.0f ? Volume(solid[i]->desc) / totalVolume
                                                 : 1.0f / static_cast<float>(solid.size());
                    masses[i] = b.mass * w;
                    com += solid[i]->desc.center * w;
                }
                frame.setOrigin(ToBt(com));
            }
            btTransform inverse = frame.inverse();
            for (const ColliderRec* c : solid)
                b.compound->addChildShape(inverse * ColliderLocal(c->desc), c->shape.get());
            if (dynamic) {
                inertia = solid.empty() ? btVector3(1, 1, 1) * (0.1f * b.mass) : CompoundInertia(solid, inverse, masses);
            }
            shape = b.compound.get();
        }
        b.frame = frame;
        b.frameInverse = frame.inverse();
        b.hasSolid = !solid.empty();

        btRigidBody& rb = *b.rigid;
        rb.setCollisionShape(shape);
        rb.setMassProps(dynamic ? b.mass : 0.0f, inertia);
        int flags = rb.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (b.kind == Kind::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
        if (b.kind == Kind::Kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rb.setCollisionFlags(flags);
        const btTransform worldFrame = pose * frame;
        rb.setWorldTransform(worldFrame);
        rb.setInterpolationWorldTransform(worldFrame);
        rb.updateInertiaTensor();
        rb.setDamping(0.0f, 0.0f);  // drag is applied in Step as v /= 1 + drag * dt
        rb.setUserIndex(static_cast<int>(slot));
        rb.setUserIndex2(soloSlot);
        rb.setUserIndex3(kRoleBody);
        if (b.kind == Kind::Static) {
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
        }
        ApplyFactors(b);
        ApplyGravity(b);
        ApplyContinuous(b);
        if (b.kind == Kind::Kinematic) {
            rb.forceActivationState(DISABLE_DEACTIVATION);
        } else if (dynamic) {
            rb.forceActivationState(ACTIVE_TAG);
            rb.activate(true);
        }
        if (dynamic || b.hasSolid) world.addRigidBody(&rb);

        for (uint32_t cs : b.colliders) {
            ColliderRec& c = *colliders.AtIndex(cs);
            if (c.enabled && c.desc.isTrigger) AttachOwnObject(b, slot, cs, c, pose);
        }
        // oldCompound is released here, after nothing refers to it any more.
    }

    void MarkForRebuild(uint32_t slot) {
        BodyRec& b = *bodies.AtIndex(slot);
        b.rebuildMark = nextRebuildMark++;
        pendingRebuilds.push_back({slot, bodies.GenerationAt(slot), b.rebuildMark});
    }

    // Rebuilds every marked body once, in the order of their last change (the
    // order in which immediate rebuilds would have left them in the world).
    void Flush() {
        if (pendingRebuilds.empty()) return;
        for (const PendingRebuild& p : pendingRebuilds) {
            BodyRec* b = bodies.Get({p.slot, p.generation});
            if (!b || b->rebuildMark != p.mark) continue;
            b->rebuildMark = 0;
            Rebuild(p.slot);
        }
        pendingRebuilds.clear();
        retiredShapes.clear();
    }

    // Moves trigger objects to follow their body.
    void SyncOwnObjects(BodyRec& b) {
        if (b.triggerCount == 0) return;
        const btTransform pose = Pose(b);
        for (uint32_t cs : b.colliders) {
            ColliderRec& c = *colliders.AtIndex(cs);
            if (!c.object || !c.object->getBroadphaseHandle()) continue;
            btTransform t = pose * ColliderLocal(c.desc);
            c.object->setWorldTransform(t);
            c.object->setInterpolationWorldTransform(t);
            world.updateSingleAabb(c.object.get());
        }
    }

    void SetPose(BodyRec& b, const btTransform& pose, bool teleport) {
        btRigidBody& rb = *b.rigid;
        const btTransform worldFrame = pose * b.frame;
        rb.setWorldTransform(worldFrame);
        // A kinematic body's velocity comes from the gap between the interpolation
        // transform and the current one; closing it makes a teleport.
        if (teleport || b.kind != Kind::Kinematic) rb.setInterpolationWorldTransform(worldFrame);
        rb.updateInertiaTensor();
        if (rb.getBroadphaseHandle()) world.updateSingleAabb(&rb);
        if (IsDynamic(b)) rb.activate(true);
        SyncOwnObjects(b);
    }

    void RemoveIgnores(uint32_t slot) {
        ColliderRec& c = *colliders.AtIndex(slot);
        for (uint32_t other : c.ignored) {
            ColliderRec* o = colliders.AtIndex(other);
            if (o) o->ignored.erase(std::remove(o->ignored.begin(), o->ignored.end(), slot), o->ignored.end());
        }
        c.ignored.clear();
    }

    glm::vec3 EventVelocity(const BodyRec& b) const {
        switch (b.kind) {
        case Kind::Dynamic: return b.stepVelocity;
        case Kind::Kinematic: return ToGlm(b.rigid->getLinearVelocity());
        case Kind::Character: return b.character.velocity;
        case Kind::Static: break;
        }
        return glm::vec3(0.0f);
    }

    void CollectContacts() {
        const int count = dispatcher.getNumManifolds();
        for (int i = 0; i < count; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0) continue;
            const btCollisionObject& o0 = *m->getBody0();
            const btCollisionObject& o1 = *m->getBody1();
            const BodyRec* b0 = bodies.AtIndex(static_cast<uint32_t>(o0.getUserIndex()));
            const BodyRec* b1 = bodies.AtIndex(static_cast<uint32_t>(o1.getUserIndex()));
            if (!b0 || !b1) continue;
            const bool trigger = o0.getUserIndex3() == kRoleTrigger || o1.getUserIndex3() == kRoleTrigger;
            // Events need something that moves: any non-static body for triggers,
            // a dynamic body for collisions.
            if (trigger ? (b0->kind == Kind::Static && b1->kind == Kind::Static) : (!IsDynamic(*b0) && !IsDynamic(*b1)))
                continue;
            // Touching: (nearly) zero separation, or for collisions a speculative
            // contact the solver had to push on this step (the bodies met during
            // the step; the pre-step velocities are then the impact velocities).
            int best = -1;
            float bestDistance = 0.0f;
            for (int p = 0; p < points; ++p) {
                const btManifoldPoint& point = m->getContactPoint(p);
                const float d = point.getDistance();
                const bool touching =
                    trigger ? d <= 0.0f : (d <= kContactSlop || point.getAppliedImpulse() > 0.0f);
                if (touching && (best < 0 || d < bestDistance)) {
                    best = p;
                    bestDistance = d;
                }
            }
            if (best < 0) continue;
            const btManifoldPoint& cp = m->getContactPoint(best);
            int c0 = ColliderOfObject(o0, cp.m_index0);
            int c1 = ColliderOfObject(o1, cp.m_index1);
            const ColliderRec* r0 = c0 >= 0 ? colliders.AtIndex(static_cast<uint32_t>(c0)) : nullptr;
            const ColliderRec* r1 = c1 >= 0 ? colliders.AtIndex(static_cast<uint32_t>(c1)) : nullptr;
            if (!r0 || !r1) continue;
            ContactTracker::Touch t;
            t.a = ColliderKey(static_cast<uint32_t>(c0));
            t.b = ColliderKey(static_cast<uint32_t>(c1));
            t.trigger = trigger;
            t.userDataA = r0->desc.userData;
            t.userDataB = r1->desc.userData;
            t.point = ToGlm((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f);
            t.normal = ToGlm(cp.m_normalWorldOnB);
            t.relativeVelocity = EventVelocity(*b0) - EventVelocity(*b1);
            t.separation = cp.getDistance();
            tracker.Add(t);
        }
        tracker.EndStep();
    }

    RayHit MakeHit(const btCollisionObject& o, int colliderSlot, const btVector3& point, const btVector3& normal,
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
};

namespace {

const ColliderRec* TaggedCollider(const btCollisionShape* s) {
    if (!s || s->getUserIndex2() != kShapeTag) return nullptr;
    auto* impl = static_cast<const PhysicsWorld::Impl*>(s->getUserPointer());
    return impl->colliders.AtIndex(static_cast<uint32_t>(s->getUserIndex()));
}

bool ChildPairFilter(const btCollisionShape* a, const btCollisionShape* b) {
    if (!a || !b || a->getUserIndex2() != kShapeTag || b->getUserIndex2() != kShapeTag) return true;
    if (a->getUserPointer() != b->getUserPointer()) return true;
    auto* impl = static_cast<const PhysicsWorld::Impl*>(a->getUserPointer());
    return impl->CollidersInteract(static_cast<uint32_t>(a->getUserIndex()), static_cast<uint32_t>(b->getUserIndex()));
}

// Friction and bounciness of a contact are the average of the two colliders'.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    const ColliderRec* c0 = TaggedCollider(w0->getCollisionShape());
    const ColliderRec* c1 = TaggedCollider(w1->getCollisionShape());
    if (!c0 || !c1) return true;
    cp.m_combinedFriction = 0.5f * (c0->desc.friction + c1->desc.friction);
    cp.m_combinedRestitution = 0.5f * (c0->desc.bounciness + c1->desc.bounciness);
    return true;
}

const btVector3 kNoDirection(0, 0, 0);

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

// The character's view of the world for CharacterMotor.
class CharacterQueries final : public CharacterMotor::Queries {
public:
    CharacterQueries(PhysicsWorld::Impl& impl, btCollisionObject& object, int collider)
        : impl_(impl), object_(object), collider_(collider) {}

    std::optional<CharacterMotor::Hit> Sweep(const glm::vec3& from, const glm::vec3& dir, float distance) override {
        btVector3 f = ToBt(from), t = ToBt(from + dir * distance);
        SweepCollector cb(impl_, ~0u, false, f, t);
        cb.self = &object_;
        cb.selfCollider = collider_;
        cb.facing = ToBt(dir);
        auto* shape = static_cast<const btConvexShape*>(object_.getCollisionShape());
        impl_.world.convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), f),
                                    btTransform(btQuaternion::getIdentity(), t), cb);
        if (!cb.hasHit()) return std::nullopt;
        btVector3 n = cb.m_hitNormalWorld;
        if (n.length2() > 0.0f) n.normalize();
        return CharacterMotor::Hit{cb.m_closestHitFraction * distance, ToGlm(cb.m_hitPointWorld), ToGlm(n)};
    }

    std::optional<CharacterMotor::Hit> Ray(const glm::vec3& from, const glm::vec3& dir, float distance) override {
        btVector3 f = ToBt(from), t = ToBt(from + dir * distance);
        RayCollector cb(impl_, ~0u, false, f, t, distance);
        cb.self = &object_;
        cb.selfCollider = collider_;
        impl_.world.rayTest(f, t, cb);
        if (!cb.closest) return std::nullopt;
        return CharacterMotor::Hit{cb.closest->distance, cb.closest->point, cb.closest->normal};
    }

    glm::vec3 Depenetrate(const glm::vec3& position) override {
        glm::vec3 p = position;
        for (int i = 0; i < 4; ++i) {
            object_.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
            OverlapCollector cb(impl_, &object_, ~0u, false);
            cb.selfCollider = collider_;
            cb.tolerance = -kPenetrationTolerance;
            impl_.world.contactTest(&object_, cb);
            if (cb.deepest >= -kPenetrationTolerance) break;
            p += ToGlm(cb.push) * 1.01f;
        }
        return p;
    }

private:
    PhysicsWorld::Impl& impl_;
    btCollisionObject& object_;
    int collider_;
};

} // namespace

// =============================================================================

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    impl_->Flush();
    RequireFinite("SetGravity", gravity, "gravity");
    impl_->world.setGravity(ToBt(gravity));
    impl_->bodies.ForEach([&](uint32_t, BodyRec& b) {
        if (b.kind != Kind::Dynamic) return;
        impl_->ApplyGravity(b);
        b.rigid->activate(true);
    });
}

glm::vec3 PhysicsWorld::Gravity() const { return ToGlm(impl_->world.getGravity()); }

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    impl_->Flush();
    RequireLayer("SetLayerCollision", a);
    RequireLayer("SetLayerCollision", b);
    uint32_t& ab = impl_->layerMatrix[a];
    uint32_t& ba = impl_->layerMatrix[b];
    const uint32_t bitB = 1u << b, bitA = 1u << a;
    const bool was = (ab & bitB) != 0;
    if (was == collide) return;
    if (collide) {
        ab |= bitB;
        ba |= bitA;
    } else {
        ab &= ~bitB;
        ba &= ~bitA;
    }
    btCollisionObjectArray& objects = impl_->world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) impl_->Refilter(objects[i]);
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    RequireLayer("LayersCollide", a);
    RequireLayer("LayersCollide", b);
    return (impl_->layerMatrix[a] >> b) & 1u;
}

void PhysicsWorld::IgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
    impl_->Flush();
    ColliderRec* ca = impl_->Collider(a);
    ColliderRec* cb = impl_->Collider(b);
    if (!ca || !cb || a == b) return;
    auto has = std::find(ca->ignored.begin(), ca->ignored.end(), b.index) != ca->ignored.end();
    if (has == ignore) return;
    if (ignore) {
        ca->ignored.push_back(b.index);
        cb->ignored.push_back(a.index);
    } else {
        ca->ignored.erase(std::remove(ca->ignored.begin(), ca->ignored.end(), b.index), ca->ignored.end());
        cb->ignored.erase(std::remove(cb->ignored.begin(), cb->ignored.end(), a.index), cb->ignored.end());
    }
    btCollisionObject* oa = impl_->ObjectOfCollider(a.index);
    btCollisionObject* ob = impl_->ObjectOfCollider(b.index);
    impl_->Refilter(oa);
    if (ob != oa) impl_->Refilter(ob);
}

bool PhysicsWorld::IsCollisionIgnored(ColliderId a, ColliderId b) const {
    const ColliderRec* ca = impl_->Collider(a);
    if (!ca || !impl_->Collider(b)) return false;
    return std::find(ca->ignored.begin(), ca->ignored.end(), b.index) != ca->ignored.end();
}

// --- Bodies -------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    const char* where = "CreateBody";
    if (desc.type != BodyType::Static && desc.type != BodyType::Dynamic && desc.type != BodyType::Kinematic)
        Fail(where, "unknown body type");
    if (desc.type != BodyType::Static && (!Finite(desc.mass) || desc.mass <= 0.0f))
        Fail(where, "mass must be finite and > 0");
    RequireFinite(where, desc.position, "position");
    glm::quat rotation = RequireRotation(where, desc.rotation);
    RequireNonNegative(where, desc.linearDrag, "linear drag");
    RequireNonNegative(where, desc.angularDrag, "angular drag");

    BodyRec rec;
    rec.kind = desc.type == BodyType::Static    ? Kind::Static
               : desc.type == BodyType::Dynamic ? Kind::Dynamic
                                                : Kind::Kinematic;
    rec.mass = desc.type == BodyType::Static ? (Finite(desc.mass) && desc.mass > 0.0f ? desc.mass : 1.0f) : desc.mass;
    rec.linearDrag = desc.linearDrag;
    rec.angularDrag = desc.angularDrag;
    rec.useGravity = desc.useGravity;
    rec.continuous = desc.continuousCollision;
    rec.freezePosition = desc.freezePosition;
    rec.freezeRotation = desc.freezeRotation;
    rec.userData = desc.userData;
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, nullptr);
    info.m_startWorldTransform = MakeTransform(desc.position, rotation);
    rec.rigid = std::make_unique<btRigidBody>(info);
    auto key = impl_->bodies.Emplace(std::move(rec));
    impl_->Rebuild(key.index);
    return {key.index, key.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    impl_->Detach(*b);
    for (uint32_t slot : b->colliders) {
        impl_->RemoveIgnores(slot);
        impl_->colliders.Erase({slot, impl_->colliders.GenerationAt(slot)});
    }
    b->colliders.clear();
    impl_->bodies.Erase({id.index, id.generation});
}

bool PhysicsWorld::IsAlive(BodyId id) const { return impl_->Body(id) != nullptr; }

BodyType PhysicsWorld::GetBodyType(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    if (!b) return BodyType::Static;
    return b->kind == Kind::Dynamic ? BodyType::Dynamic : b->kind == Kind::Kinematic ? BodyType::Kinematic : BodyType::Static;
}

uint64_t PhysicsWorld::GetUserData(BodyId id) const {
    const BodyRec* b = impl_->AnyBody(id.index, id.generation);
    return b ? b->userData : 0;
}

glm::vec3 PhysicsWorld::GetPosition(BodyId id) const {
    const BodyRec* b = impl_->AnyBody(id.index, id.generation);
    return b ? ToGlm(impl_->Pose(*b).getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::GetRotation(BodyId id) const {
    const BodyRec* b = impl_->AnyBody(id.index, id.generation);
    return b ? glm::normalize(ToGlm(impl_->Pose(*b).getRotation())) : glm::quat(1, 0, 0, 0);
}

void PhysicsWorld::SetPosition(BodyId id, const glm::vec3& position) {
    impl_->Flush();
    RequireFinite("SetPosition", position, "position");
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    btTransform pose = impl_->Pose(*b);
    pose.setOrigin(ToBt(position));
    impl_->SetPose(*b, pose, true);
}

void PhysicsWorld::SetRotation(BodyId id, const glm::quat& rotation) {
    impl_->Flush();
    glm::quat q = RequireRotation("SetRotation", rotation);
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    btTransform pose = impl_->Pose(*b);
    pose.setRotation(ToBt(q));
    impl_->SetPose(*b, pose, true);
}

void PhysicsWorld::MoveKinematic(BodyId id, const glm::vec3& position, const glm::quat& rotation) {
    impl_->Flush();
    RequireFinite("MoveKinematic", position, "position");
    glm::quat q = RequireRotation("MoveKinematic", rotation);
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    impl_->SetPose(*b, MakeTransform(position, q), b->kind != Kind::Kinematic);
}

glm::vec3 PhysicsWorld::GetCenterOfMass(BodyId id) const {
    impl_->Flush();
    const BodyRec* b = impl_->Body(id);
    return b ? ToGlm(b->rigid->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

glm::vec3 PhysicsWorld::GetVelocity(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    if (!b || b->kind == Kind::Static) return glm::vec3(0.0f);
    return ToGlm(b->rigid->getLinearVelocity());
}

glm::vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    if (!b || b->kind == Kind::Static) return glm::vec3(0.0f);
    return ToGlm(b->rigid->getAngularVelocity());
}

void PhysicsWorld::SetVelocity(BodyId id, const glm::vec3& velocity) {
    impl_->Flush();
    RequireFinite("SetVelocity", velocity, "velocity");
    BodyRec* b = impl_->Body(id);
    if (!b || b->kind != Kind::Dynamic) return;
    b->rigid->setLinearVelocity(ToBt(velocity) * b->rigid->getLinearFactor());
    b->rigid->activate(true);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const glm::vec3& velocity) {
    impl_->Flush();
    RequireFinite("SetAngularVelocity", velocity, "angular velocity");
    BodyRec* b = impl_->Body(id);
    if (!b || b->kind != Kind::Dynamic) return;
    b->rigid->setAngularVelocity(ToBt(velocity) * b->rigid->getAngularFactor());
    b->rigid->activate(true);
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    impl_->Flush();
    BodyRec* b = impl_->Body(id);
    if (!b || b->kind == Kind::Static) return;
    Kind wanted = kinematic ? Kind::Kinematic : Kind::Dynamic;
    if (b->kind == wanted) return;
    b->kind = wanted;
    if (kinematic) {
        b->rigid->setLinearVelocity(btVector3(0, 0, 0));
        b->rigid->setAngularVelocity(btVector3(0, 0, 0));
    }
    impl_->MarkForRebuild(id.index);
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    impl_->Flush();
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    b->useGravity = useGravity;
    impl_->ApplyGravity(*b);
    if (b->kind == Kind::Dynamic) b->rigid->activate(true);
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    impl_->Flush();
    if (!Finite(mass) || mass <= 0.0f) Fail("SetMass", "mass must be finite and > 0");
    BodyRec* b = impl_->Body(id);
    if (!b || b->mass == mass) return;
    const float old = b->mass;
    b->mass = mass;
    if (b->kind != Kind::Dynamic) return;
    // Inertia scales with mass at fixed shape and density.
    btVector3 inertia = b->rigid->getLocalInertia() * (mass / old);
    b->rigid->setMassProps(mass, inertia);
    b->rigid->updateInertiaTensor();
    impl_->ApplyFactors(*b);
    b->rigid->activate(true);
}

float PhysicsWorld::GetMass(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? b->mass : 0.0f;
}

void PhysicsWorld::SetDrag(BodyId id, float linearDrag, float angularDrag) {
    RequireNonNegative("SetDrag", linearDrag, "linear drag");
    RequireNonNegative("SetDrag", angularDrag, "angular drag");
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    b->linearDrag = linearDrag;
    b->angularDrag = angularDrag;
}

void PhysicsWorld::SetFrozenAxes(BodyId id, const glm::bvec3& position, const glm::bvec3& rotation) {
    impl_->Flush();
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    b->freezePosition = position;
    b->freezeRotation = rotation;
    impl_->ApplyFactors(*b);
    if (b->kind == Kind::Dynamic) b->rigid->activate(true);
}

void PhysicsWorld::SetContinuousCollision(BodyId id, bool continuous) {
    impl_->Flush();
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    b->continuous = continuous;
    impl_->ApplyContinuous(*b);
}

void PhysicsWorld::AddForce(BodyId id, const glm::vec3& force, ForceMode mode) {
    impl_->Flush();
    RequireFinite("AddForce", force, "force");
    BodyRec* b = impl_->Body(id);
    if (!b || b->kind != Kind::Dynamic) return;
    btRigidBody& rb = *b->rigid;
    const btVector3 f = ToBt(force);
    switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(f); break;
    case ForceMode::Acceleration: rb.applyCentralForce(f * b->mass); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor()); break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
    impl_->Flush();
    RequireFinite("AddForceAtPosition", force, "force");
    RequireFinite("AddForceAtPosition", position, "position");
    BodyRec* b = impl_->Body(id);
    if (!b || b->kind != Kind::Dynamic) return;
    btRigidBody& rb = *b->rigid;
    const btVector3 f = ToBt(force);
    const btVector3 rel = ToBt(position) - rb.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force: rb.applyForce(f, rel); break;
    case ForceMode::Acceleration: rb.applyForce(f * b->mass, rel); break;
    case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: rb.applyImpulse(f * b->mass, rel); break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddTorque(BodyId id, const glm::vec3& torque, ForceMode mode) {
    impl_->Flush();
    RequireFinite("AddTorque", torque, "torque");
    BodyRec* b = impl_->Body(id);
    if (!b || b->kind != Kind::Dynamic) return;
    btRigidBody& rb = *b->rigid;
    const btVector3 t = ToBt(torque);
    // The world inverse inertia, inverted back, turns an angular acceleration into a torque.
    auto inertiaTimes = [&](const btVector3& v) {
        const btMatrix3x3& inv = rb.getInvInertiaTensorWorld();
        return inv.determinant() != 0.0f ? inv.inverse() * v : btVector3(0, 0, 0);
    };
    switch (mode) {
    case ForceMode::Force: rb.applyTorque(t); break;
    case ForceMode::Acceleration: rb.applyTorque(inertiaTimes(t)); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor()); break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddExplosionForce(BodyId id, float force, const glm::vec3& position, float radius,
                                     float upwardsModifier, ForceMode mode) {
    RequireFinite("AddExplosionForce", force, "force");
    RequireFinite("AddExplosionForce", position, "position");
    RequireNonNegative("AddExplosionForce", radius, "radius");
    RequireFinite("AddExplosionForce", upwardsModifier, "upwards modifier");
    BodyRec* b = impl_->Body(id);
    if (!b || b->kind != Kind::Dynamic) return;
    const glm::vec3 com = ToGlm(b->rigid->getCenterOfMassPosition());
    const float distance = glm::length(com - position);
    float scale = 1.0f;
    if (radius > 0.0f) {
        if (distance >= radius) return;
        scale = 1.0f - distance / radius;
    }
    glm::vec3 dir = com - (position - kWorldUp * upwardsModifier);
    float len = glm::length(dir);
    dir = len > 1e-6f ? dir / len : kWorldUp;
    AddForce(id, dir * (force * scale), mode);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    impl_->Flush();
    const BodyRec* b = impl_->Body(id);
    return b && b->kind == Kind::Dynamic && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
    impl_->Flush();
    BodyRec* b = impl_->Body(id);
    if (b && b->kind == Kind::Dynamic) b->rigid->activate(true);
}

// --- Colliders -----------------------------------------------------------------

ColliderId PhysicsWorld::AddCollider(BodyId body, const ColliderDesc& desc) {
    ValidateCollider("AddCollider", desc);
    BodyRec* b = impl_->Body(body);
    if (!b) return {};
    ColliderRec rec;
    rec.body = body.index;
    rec.desc = desc;
    rec.desc.rotation = glm::normalize(desc.rotation);
    rec.shape = MakeShape(rec.desc);
    auto key = impl_->colliders.Emplace(std::move(rec));
    ColliderRec& c = *impl_->colliders.AtIndex(key.index);
    c.shape->setUserIndex(static_cast<int>(key.index));
    c.shape->setUserIndex2(kShapeTag);
    c.shape->setUserPointer(impl_.get());
    b->colliders.push_back(key.index);
    impl_->MarkForRebuild(body.index);
    return {key.index, key.generation};
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
    ColliderRec* c = impl_->Collider(id);
    if (!c) return;
    BodyRec& b = *impl_->bodies.AtIndex(c->body);
    if (b.kind == Kind::Character) return;  // the capsule goes with DestroyCharacter
    const uint32_t bodySlot = c->body;
    if (c->object && c->object->getBroadphaseHandle()) impl_->world.removeCollisionObject(c->object.get());
    b.colliders.erase(std::remove(b.colliders.begin(), b.colliders.end(), id.index), b.colliders.end());
    impl_->retiredShapes.push_back(std::move(c->shape));
    impl_->MarkForRebuild(bodySlot);
    impl_->RemoveIgnores(id.index);
    impl_->colliders.Erase({id.index, id.generation});
}

bool PhysicsWorld::IsAlive(ColliderId id) const { return impl_->Collider(id) != nullptr; }

BodyId PhysicsWorld::GetColliderBody(ColliderId id) const {
    const ColliderRec* c = impl_->Collider(id);
    return c ? impl_->BodyKey(c->body) : BodyId{};
}

uint64_t PhysicsWorld::GetColliderUserData(ColliderId id) const {
    const ColliderRec* c = impl_->Collider(id);
    return c ? c->desc.userData : 0;
}

int PhysicsWorld::GetColliderLayer(ColliderId id) const {
    const ColliderRec* c = impl_->Collider(id);
    return c ? c->desc.layer : 0;
}

void PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger) {
    ColliderRec* c = impl_->Collider(id);
    if (!c || c->desc.isTrigger == isTrigger) return;
    if (impl_->bodies.AtIndex(c->body)->kind == Kind::Character) return;
    c->desc.isTrigger = isTrigger;
    impl_->MarkForRebuild(c->body);
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    ColliderRec* c = impl_->Collider(id);
    if (!c || c->enabled == enabled) return;
    BodyRec& b = *impl_->bodies.AtIndex(c->body);
    c->enabled = enabled;
    if (b.kind == Kind::Character) {
        impl_->Flush();
        btCollisionObject* o = c->object.get();
        if (!enabled && o->getBroadphaseHandle()) impl_->world.removeCollisionObject(o);
        if (enabled && !o->getBroadphaseHandle()) impl_->world.addCollisionObject(o);
        return;
    }
    impl_->MarkForRebuild(c->body);
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    RequireLayer("SetColliderLayer", layer);
    ColliderRec* c = impl_->Collider(id);
    if (!c || c->desc.layer == layer) return;
    c->desc.layer = layer;
    BodyRec& b = *impl_->bodies.AtIndex(c->body);
    if (b.kind == Kind::Character) {
        impl_->Flush();
        impl_->Refilter(c->object.get());
    } else {
        impl_->MarkForRebuild(c->body);
    }
}

std::vector<Triangle> PhysicsWorld::StaticGeometry(uint32_t layerMask) const {
    std::vector<Triangle> out;
    impl_->bodies.ForEach([&](uint32_t, const BodyRec& b) {
        if (b.kind != Kind::Static) return;
        const btTransform pose = impl_->Pose(b);
        for (uint32_t slot : b.colliders) {
            const ColliderRec& c = *impl_->colliders.AtIndex(slot);
            if (!c.enabled || c.desc.isTrigger || !((layerMask >> c.desc.layer) & 1u)) continue;
            btScalar m[16];
            (pose * ColliderLocal(c.desc)).getOpenGLMatrix(m);
            glm::mat4 toWorld;
            for (int i = 0; i < 16; ++i) glm::value_ptr(toWorld)[i] = m[i];
            const Dims dims = EffectiveDims(c.desc);
            switch (c.desc.shape) {
            case ColliderShape::Box: ShapeMesher::Box(dims.half, toWorld, out); break;
            case ColliderShape::Sphere: ShapeMesher::Sphere(dims.radius, toWorld, out); break;
            case ColliderShape::Capsule:
                ShapeMesher::Capsule(dims.radius, dims.height, c.desc.direction, toWorld, out);
                break;
            }
        }
    });
    return out;
}

// --- Simulation ------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    impl_->Flush();
    if (!(dt > 0.0f) || !Finite(dt)) return;
    Impl& w = *impl_;
    w.lastDt = dt;
    w.bodies.ForEach([&](uint32_t, BodyRec& b) {
        if (b.kind != Kind::Dynamic) return;
        btRigidBody& rb = *b.rigid;
        b.stepVelocity = ToGlm(rb.getLinearVelocity());
        if (!rb.isActive()) return;
        if (b.linearDrag > 0.0f) rb.setLinearVelocity(rb.getLinearVelocity() * (1.0f / (1.0f + b.linearDrag * dt)));
        if (b.angularDrag > 0.0f)
            rb.setAngularVelocity(rb.getAngularVelocity() * (1.0f / (1.0f + b.angularDrag * dt)));
    });
    // Exactly one internal step of dt (no fixed-step accumulator, no interpolation).
    w.world.stepSimulation(dt, 0, dt);
    w.bodies.ForEach([&](uint32_t, BodyRec& b) {
        if (b.kind == Kind::Static || b.kind == Kind::Character) return;
        if (b.kind == Kind::Dynamic && !b.rigid->isActive()) return;
        w.SyncOwnObjects(b);
    });
    w.CollectContacts();
}

const std::vector<ContactEvent>& PhysicsWorld::Events() const { return impl_->tracker.Events(); }

// --- Queries -------------------------------------------------------------------------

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
    impl_->Flush();
    std::vector<RayHit> hits;
    glm::vec3 dir;
    float length;
    if (!PrepareQuery("RaycastAll", origin, direction, maxDistance, dir, length)) return hits;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    RayCollector cb(*impl_, layerMask, hitTriggers, from, to, length);
    cb.all = &hits;
    impl_->world.rayTest(from, to, cb);
    std::sort(hits.begin(), hits.end(), [](const RayHit& x, const RayHit& y) {
        return std::tie(x.distance, x.collider.index) < std::tie(y.distance, y.collider.index);
    });
    return hits;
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

// --- Characters ------------------------------------------------------------------------

CharacterId PhysicsWorld::CreateCharacter(const CharacterDesc& desc) {
    const char* where = "CreateCharacter";
    if (!Finite(desc.radius) || desc.radius <= 0.0f) Fail(where, "radius must be finite and > 0");
    RequireNonNegative(where, desc.height, "height");
    RequireNonNegative(where, desc.stepOffset, "step offset");
    if (!Finite(desc.slopeLimit) || desc.slopeLimit < 0.0f || desc.slopeLimit > 90.0f)
        Fail(where, "slope limit must be within 0..90 degrees");
    RequireNonNegative(where, desc.skinWidth, "skin width");
    RequireFinite(where, desc.position, "position");
    RequireLayer(where, desc.layer);

    Impl& w = *impl_;
    BodyRec rec;
    rec.kind = Kind::Character;
    rec.userData = desc.userData;
    rec.character.radius = desc.radius;
    rec.character.height = std::max(desc.height, 2.0f * desc.radius);
    rec.character.stepOffset = desc.stepOffset;
    rec.character.slopeLimit = desc.slopeLimit;
    rec.character.skinWidth = std::max(desc.skinWidth, 1e-3f);
    auto bodyKey = w.bodies.Emplace(std::move(rec));

    ColliderRec col;
    col.body = bodyKey.index;
    col.desc.shape = ColliderShape::Capsule;
    col.desc.radius = desc.radius;
    col.desc.height = std::max(desc.height, 2.0f * desc.radius);
    col.desc.direction = 1;
    col.desc.layer = desc.layer;
    col.desc.friction = 0.0f;
    col.desc.userData = desc.userData;
    col.shape = MakeShape(col.desc);
    col.object = std::make_unique<btCollisionObject>();
    auto colKey = w.colliders.Emplace(std::move(col));
    ColliderRec& c = *w.colliders.AtIndex(colKey.index);
    c.shape->setUserIndex(static_cast<int>(colKey.index));
    c.shape->setUserIndex2(kShapeTag);
    c.shape->setUserPointer(&w);
    w.bodies.AtIndex(bodyKey.index)->colliders.push_back(colKey.index);

    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(desc.position)));
    o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    o.forceActivationState(DISABLE_DEACTIVATION);
    o.setUserIndex(static_cast<int>(bodyKey.index));
    o.setUserIndex2(static_cast<int>(colKey.index));
    o.setUserIndex3(kRoleCharacter);
    w.world.addCollisionObject(&o);
    return {bodyKey.index, bodyKey.generation};
}

void PhysicsWorld::DestroyCharacter(CharacterId id) {
    BodyRec* b = impl_->Character(id);
    if (!b) return;
    impl_->Detach(*b);
    for (uint32_t slot : b->colliders) {
        impl_->RemoveIgnores(slot);
        impl_->colliders.Erase({slot, impl_->colliders.GenerationAt(slot)});
    }
    impl_->bodies.Erase({id.index, id.generation});
}

bool PhysicsWorld::IsAlive(CharacterId id) const { return impl_->Character(id) != nullptr; }

CollisionFlags PhysicsWorld::Move(CharacterId id, const glm::vec3& displacement, float deltaTime) {
    impl_->Flush();
    RequireFinite("Move", displacement, "displacement");
    RequireFinite("Move", deltaTime, "delta time");
    BodyRec* b = impl_->Character(id);
    if (!b) return CollisionFlags::None;
    CharacterRec& ch = b->character;
    const uint32_t colliderSlot = b->colliders.front();
    ColliderRec& c = *impl_->colliders.AtIndex(colliderSlot);
    btCollisionObject& o = *c.object;
    const glm::vec3 start = ToGlm(o.getWorldTransform().getOrigin());

    CharacterQueries queries(*impl_, o, static_cast<int>(colliderSlot));
    CharacterMotor::Settings settings{ch.radius, ch.height, ch.stepOffset, ch.slopeLimit, ch.skinWidth};
    CharacterMotor motor(queries, settings);
    CharacterMotor::Result result =
        motor.Move(start, displacement, HasFlag(ch.flags, CollisionFlags::Below));

    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(result.position)));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    if (o.getBroadphaseHandle()) impl_->world.updateSingleAabb(&o);
    const float duration = deltaTime > 0.0f ? deltaTime : impl_->lastDt;
    ch.velocity = (result.position - start) / duration;
    ch.flags = result.flags;
    return result.flags;
}

bool PhysicsWorld::IsGrounded(CharacterId id) const {
    const BodyRec* b = impl_->Character(id);
    return b && HasFlag(b->character.flags, CollisionFlags::Below);
}

CollisionFlags PhysicsWorld::GetCollisionFlags(CharacterId id) const {
    const BodyRec* b = impl_->Character(id);
    return b ? b->character.flags : CollisionFlags::None;
}

glm::vec3 PhysicsWorld::GetPosition(CharacterId id) const {
    const BodyRec* b = impl_->Character(id);
    return b ? ToGlm(impl_->CharacterObject(*b)->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetPosition(CharacterId id, const glm::vec3& position) {
    impl_->Flush();
    RequireFinite("SetPosition", position, "position");
    BodyRec* b = impl_->Character(id);
    if (!b) return;
    btCollisionObject& o = *impl_->CharacterObject(*b);
    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    if (o.getBroadphaseHandle()) impl_->world.updateSingleAabb(&o);
    b->character.velocity = glm::vec3(0.0f);
    b->character.flags = CollisionFlags::None;
}

glm::vec3 PhysicsWorld::GetVelocity(CharacterId id) const {
    const BodyRec* b = impl_->Character(id);
    return b ? b->character.velocity : glm::vec3(0.0f);
}

bool PhysicsWorld::SetHeight(CharacterId id, float height) {
    impl_->Flush();
    RequireNonNegative("SetHeight", height, "height");
    BodyRec* b = impl_->Character(id);
    if (!b) return false;
    CharacterRec& ch = b->character;
    const float newHeight = std::max(height, 2.0f * ch.radius);
    if (newHeight == ch.height) return true;
    const uint32_t slot = b->colliders.front();
    ColliderRec& c = *impl_->colliders.AtIndex(slot);
    btCollisionObject& o = *c.object;
    glm::vec3 centre = ToGlm(o.getWorldTransform().getOrigin());
    centre.y += 0.5f * (newHeight - ch.height);  // the bottom stays put

    ColliderDesc desc = c.desc;
    desc.height = newHeight;
    std::unique_ptr<btConvexInternalShape> shape = MakeShape(desc);
    shape->setUserIndex(static_cast<int>(slot));
    shape->setUserIndex2(kShapeTag);
    shape->setUserPointer(impl_.get());

    if (newHeight > ch.height) {
        // Only grow into free space.
        btCollisionObject probe;
        probe.setCollisionShape(shape.get());
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
        OverlapCollector cb(*impl_, &probe, ~0u, false);
        cb.selfCollider = static_cast<int>(slot);
        cb.tolerance = -kPenetrationTolerance;
        cb.skip = &o;
        impl_->world.contactTest(&probe, cb);
        if (cb.deepest < -kPenetrationTolerance) return false;
    }

    const bool inWorld = o.getBroadphaseHandle() != nullptr;
    if (inWorld) impl_->world.removeCollisionObject(&o);
    o.setCollisionShape(shape.get());
    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    if (inWorld) impl_->world.addCollisionObject(&o);
    c.shape = std::move(shape);
    c.desc = desc;
    ch.height = newHeight;
    return true;
}

float PhysicsWorld::GetHeight(CharacterId id) const {
    const BodyRec* b = impl_->Character(id);
    return b ? b->character.height : 0.0f;
}

ColliderId PhysicsWorld::GetCharacterCollider(CharacterId id) const {
    const BodyRec* b = impl_->Character(id);
    return b ? impl_->ColliderKey(b->colliders.front()) : ColliderId{};
}

} // namespace engine
