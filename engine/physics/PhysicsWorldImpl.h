#pragma once
// Private to the PhysicsWorld sources: what they share about the Bullet side.
//   constants and conversions   tags, roles, sizes, glm <-> Bullet
//   validation and shapes       checks of descriptions, Bullet shapes built from them
//   records                     ColliderRec, CharacterRec, BodyRec
//   Bullet hooks                filtering and materials of compound children
//   PhysicsWorld::Impl          the Bullet world and the records: lookups, filtering,
//                               building bodies (PhysicsWorldBodies.cpp), contacts
//                               (PhysicsWorldSimulation.cpp), hits (PhysicsWorldQueries.cpp)
// The public methods of PhysicsWorld are spread over
//   PhysicsWorld.cpp             construction, world settings, bodies
//   PhysicsWorldColliders.cpp    colliders and the static geometry for navigation
//   PhysicsWorldSimulation.cpp   stepping and contact events
//   PhysicsWorldQueries.cpp      rays, sweeps and overlaps
//   PhysicsWorldCharacters.cpp   capsule characters
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SlotMap.h"

namespace engine {

namespace physics_internal {

// --- constants and conversions ---------------------------------------------------------

// Marks collision shapes that belong to a PhysicsWorld (their user index is the
// collider slot and their user pointer the owning world).
constexpr int kShapeTag = 0x50687973;
// Compounds with more solid children than this keep a bounding-volume tree.
constexpr size_t kCompoundTreeChildren = 24;

// What a Bullet collision object stands for (its user index 3).
enum Role : int { kRoleBody = 0, kRoleTrigger = 1, kRoleCharacter = 2 };

enum class Kind : uint8_t { Static, Dynamic, Kinematic, Character };

constexpr float kMinExtent = 1e-3f;         // smallest half size a shape is built with
constexpr float kBoxMargin = 0.04f;         // Bullet's usual margin, shrunk for thin boxes
constexpr float kContactSlop = 0.005f;      // separation still counted as touching
constexpr float kMaxQueryDistance = 1e5f;   // rays and sweeps are clamped to this length
constexpr float kPenetrationTolerance = 1e-3f;
inline const glm::vec3 kWorldUp(0.0f, 1.0f, 0.0f);

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform MakeTransform(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// --- validation and shapes -------------------------------------------------------------

[[noreturn]] void Fail(const char* where, const std::string& what);

inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(const glm::vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

void RequireFinite(const char* where, const glm::vec3& v, const char* what);
void RequireFinite(const char* where, float v, const char* what);
void RequireNonNegative(const char* where, float v, const char* what);
glm::quat RequireRotation(const char* where, const glm::quat& q);
void RequireLayer(const char* where, int layer);

// Sizes a collider is actually built with (degenerate sizes are clamped).
struct Dims {
    glm::vec3 half{0.5f};
    float radius = 0.5f;
    float height = 1.0f;  // full capsule height, never below 2 * radius
};

Dims EffectiveDims(const ColliderDesc& d);

float Volume(const ColliderDesc& d);

void ValidateCollider(const char* where, const ColliderDesc& d);

std::unique_ptr<btConvexInternalShape> MakeShape(const ColliderDesc& d);

// The Bullet class a collider's shape is built as: box, sphere, capsule along x, y, z.
constexpr int kShapeKinds = 5;
int ShapeKind(const ColliderDesc& d);
// Builds the shape for d in the storage of `reuse` (a shape of the same kind, which is
// destroyed first), so it comes out as a new one would; allocates when reuse is null.
std::unique_ptr<btConvexInternalShape> MakeShape(const ColliderDesc& d, std::unique_ptr<btConvexInternalShape> reuse);

inline btTransform ColliderLocal(const ColliderDesc& d) { return MakeTransform(d.center, glm::normalize(d.rotation)); }

// --- records ---------------------------------------------------------------------------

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

// --- Bullet hooks (PhysicsWorldBodies.cpp) -----------------------------------------------

bool ChildPairFilter(const btCollisionShape* a, const btCollisionShape* b);
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int);

} // namespace physics_internal

using namespace physics_internal;

// --- PhysicsWorld::Impl ------------------------------------------------------------------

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
    struct RetiredShape {
        int kind;
        std::unique_ptr<btConvexInternalShape> shape;
    };
    std::vector<RetiredShape> retiredShapes;
    uint64_t nextRebuildMark = 1;

    // Parts of destroyed bodies and removed colliders, kept for the next ones: an
    // object whose colliders or body are switched off and on again (a pooled
    // projectile or soldier) gets them back without allocating.
    std::vector<std::unique_ptr<btRigidBody>> spareRigids;
    std::vector<std::unique_ptr<btCompoundShape>> spareCompounds; // empty, without a tree
    std::vector<std::vector<uint32_t>> spareColliderLists;       // empty
    std::vector<std::unique_ptr<btConvexInternalShape>> spareShapes[kShapeKinds];
    // Scratch of Rebuild.
    std::vector<const ColliderRec*> rebuildSolid;
    std::vector<uint32_t> rebuildSolidSlots;
    std::vector<float> rebuildMasses;

    // Scratch for queries.
    btSphereShape querySphere{0.5f};
    std::vector<uint32_t> overlapScratch;
    btAlignedObjectArray<const btDbvtNode*> overlapStack;  // broadphase walk, kept between queries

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
    void Detach(BodyRec& b);

    // A shape for a new collider, built in a kept one of its kind when there is one.
    std::unique_ptr<btConvexInternalShape> TakeShape(const ColliderDesc& d);
    // A rigid body as new, built in a kept one when there is one.
    std::unique_ptr<btRigidBody> TakeRigid(const btRigidBody::btRigidBodyConstructionInfo& info);
    std::vector<uint32_t> TakeColliderList();
    // Keeps the shape of a collider of a detached body that is about to be erased.
    void KeepShape(ColliderRec& c);
    // Keeps the rigid body, compound and collider list of a detached body about to be erased.
    void KeepParts(BodyRec& b);
    void KeepCompound(std::unique_ptr<btCompoundShape> compound);

    void ApplyFactors(BodyRec& b);

    void ApplyGravity(BodyRec& b);

    void ApplyContinuous(BodyRec& b);

    static btVector3 CompoundInertia(const std::vector<const ColliderRec*>& parts, const btTransform& frameInverse,
                                     const std::vector<float>& masses);

    void AttachOwnObject(const BodyRec& b, uint32_t bodySlot, uint32_t colliderSlot, ColliderRec& c,
                         const btTransform& pose);

    // Rebuilds the Bullet side of a body from its records, keeping its pose and
    // velocity. Used whenever colliders, type or filters change.
    void Rebuild(uint32_t slot);

    void MarkForRebuild(uint32_t slot);

    // Rebuilds every marked body once, in the order of their last change (the
    // order in which immediate rebuilds would have left them in the world).
    void Flush();

    // Moves trigger objects to follow their body.
    void SyncOwnObjects(BodyRec& b);

    void SetPose(BodyRec& b, const btTransform& pose, bool teleport);

    void RemoveIgnores(uint32_t slot);

    glm::vec3 EventVelocity(const BodyRec& b) const;

    void CollectContacts();

    RayHit MakeHit(const btCollisionObject& o, int colliderSlot, const btVector3& point, const btVector3& normal,
                   float distance) const;
};

} // namespace engine
