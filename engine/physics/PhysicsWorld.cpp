// PhysicsWorld: construction, world settings and bodies.
//   construction and world settings   gravity, the layer matrix, ignored pairs
//   bodies                            creation, pose, velocity, settings, forces, sleep
// Colliders, stepping, queries and characters are in the PhysicsWorld*.cpp files
// next to this one; what they share is in PhysicsWorldImpl.h.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// --- construction and world settings ---------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here and not in the header because destroying the unique_ptr needs the complete Impl,
// which the header only declares.
PhysicsWorld::~PhysicsWorld() = default;

// Bullet's own setGravity leaves sleeping bodies and those flagged BT_DISABLE_WORLD_GRAVITY alone,
// so the loop reapplies gravity to each dynamic body through ApplyGravity. Waking them matters
// too: a body asleep on the floor would otherwise hang there after gravity is reversed.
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

// The matrix is kept symmetric: for layers 2 and 5, bit 5 of row 2 and bit 2 of row 5 change
// together. With a == b both references name the same row and the second write repeats the first.
void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    impl_->Flush();
    RequireLayer("SetLayerCollision", a);
    RequireLayer("SetLayerCollision", b);
    uint32_t& ab = impl_->layerMatrix[a];
    uint32_t& ba = impl_->layerMatrix[b];
    const uint32_t bitB = 1u << b, bitA = 1u << a;
    const bool was = (ab & bitB) != 0;
    // An unchanged setting returns before the walk over the world's objects below.
    if (was == collide) return;
    if (collide) {
        ab |= bitB;
        ba |= bitA;
    } else {
        ab &= ~bitB;
        ba &= ~bitA;
    }
    // Pairs that already exist were filtered with the old matrix, so each object in the world has
    // to be filtered again.
    btCollisionObjectArray& objects = impl_->world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) impl_->Refilter(objects[i]);
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    RequireLayer("LayersCollide", a);
    RequireLayer("LayersCollide", b);
    return (impl_->layerMatrix[a] >> b) & 1u;
}

// Both colliders list each other, so either one answers for the pair. The lists hold bare slot
// indices without generations, which is why RemoveIgnores must clear them before a slot is reused.
void PhysicsWorld::IgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
    impl_->Flush();
    ColliderRec* ca = impl_->Collider(a);
    ColliderRec* cb = impl_->Collider(b);
    if (!ca || !cb || a == b) return;
    auto has = std::find(ca->ignored.begin(), ca->ignored.end(), b.index) != ca->ignored.end();
    // Stops here when nothing changes, which also keeps a partner from being listed twice.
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
    // Two colliders can share one collision object, such as solid colliders in the same compound;
    // it is then refiltered once.
    if (ob != oa) impl_->Refilter(ob);
}

bool PhysicsWorld::IsCollisionIgnored(ColliderId a, ColliderId b) const {
    const ColliderRec* ca = impl_->Collider(a);
    if (!ca || !impl_->Collider(b)) return false;
    // Searching one list is enough because IgnoreCollision writes both.
    return std::find(ca->ignored.begin(), ca->ignored.end(), b.index) != ca->ignored.end();
}

// --- bodies ----------------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    // All checks run before anything is taken from the spare pools, so a rejected description
    // leaves the world unchanged.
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
    // A static body accepts any mass, but the record keeps a positive one: a description with mass
    // 0 or NaN is stored as 1, and GetMass reports that.
    rec.mass = desc.type == BodyType::Static ? (Finite(desc.mass) && desc.mass > 0.0f ? desc.mass : 1.0f) : desc.mass;
    rec.linearDrag = desc.linearDrag;
    rec.angularDrag = desc.angularDrag;
    rec.useGravity = desc.useGravity;
    rec.continuous = desc.continuousCollision;
    rec.freezePosition = desc.freezePosition;
    rec.freezeRotation = desc.freezeRotation;
    rec.userData = desc.userData;
    // Mass, motion state and shape are left empty here because Rebuild fills in mass and shape.
    // The start transform does matter: the record has no pose field, and Rebuild reads the pose
    // back through Pose.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, nullptr);
    info.m_startWorldTransform = MakeTransform(desc.position, rotation);
    rec.rigid = impl_->TakeRigid(info);
    rec.colliders = impl_->TakeColliderList();
    auto key = impl_->bodies.Emplace(std::move(rec));
    // The record must be in its slot first, since Rebuild looks it up by index and writes that
    // index into the rigid body.
    impl_->Rebuild(key.index);
    return {key.index, key.generation};
}

// Detach comes first so that Bullet drops its pairs and contacts while shapes and objects still
// exist. Each collider then leaves its partners' ignore lists, gives its shape to the spares and
// frees its slot. A rebuild still queued for this body is skipped by Flush, because the id no
// longer resolves.
void PhysicsWorld::DestroyBody(BodyId id) {
    BodyRec* b = impl_->Body(id);
    if (!b) return;
    impl_->Detach(*b);
    for (uint32_t slot : b->colliders) {
        impl_->RemoveIgnores(slot);
        impl_->KeepShape(*impl_->colliders.AtIndex(slot));
        impl_->colliders.Erase({slot, impl_->colliders.GenerationAt(slot)});
    }
    // Must precede Erase, as the parts are moved out of the record that Erase ends.
    impl_->KeepParts(*b);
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

// Returns the body origin, not Bullet's origin. With the body at (0, 5, 0) and a single collider
// centred at (0, 1, 0), Rebuild puts the rigid body at (0, 6, 0), while the position is still (0,
// 5, 0).
glm::vec3 PhysicsWorld::GetPosition(BodyId id) const {
    const BodyRec* b = impl_->AnyBody(id.index, id.generation);
    return b ? ToGlm(impl_->Pose(*b).getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::GetRotation(BodyId id) const {
    const BodyRec* b = impl_->AnyBody(id.index, id.generation);
    // Normalised because the quaternion is extracted from a matrix that collects rounding errors.
    return b ? glm::normalize(ToGlm(impl_->Pose(*b).getRotation())) : glm::quat(1, 0, 0, 0);
}

// Flush runs first so that SetPose works with the frame of the current colliders. The input check
// comes before the lookup, so a non-finite position throws even for a stale id.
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
    // The last argument asks for a teleport. It is false only for kinematic bodies, whose old
    // interpolation transform is kept so that Bullet can derive a velocity from the move.
    impl_->SetPose(*b, MakeTransform(position, q), b->kind != Kind::Kinematic);
}

glm::vec3 PhysicsWorld::GetCenterOfMass(BodyId id) const {
    // A queued rebuild can shift the centre of mass, so it has to run before the transform is
    // read.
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
    // Bullet stores a velocity as given, so frozen axes are masked here: with Y frozen, (3, 4, 0)
    // becomes (3, 0, 0).
    b->rigid->setLinearVelocity(ToBt(velocity) * b->rigid->getLinearFactor());
    b->rigid->activate(true);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const glm::vec3& velocity) {
    impl_->Flush();
    RequireFinite("SetAngularVelocity", velocity, "angular velocity");
    BodyRec* b = impl_->Body(id);
    if (!b || b->kind != Kind::Dynamic) return;
    // Masked by the angular factor for the same reason as in SetVelocity.
    b->rigid->setAngularVelocity(ToBt(velocity) * b->rigid->getAngularFactor());
    b->rigid->activate(true);
}

// The kind changes at once, but Bullet's flags, mass and activation state follow at the next
// Flush. Switching back and forth before then costs a single rebuild.
void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    impl_->Flush();
    BodyRec* b = impl_->Body(id);
    if (!b || b->kind == Kind::Static) return;
    Kind wanted = kinematic ? Kind::Kinematic : Kind::Dynamic;
    if (b->kind == wanted) return;
    b->kind = wanted;
    // Clears the motion the body had while dynamic. In the other direction nothing is cleared, so
    // the body starts with the velocity the rigid body holds.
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
    // A sleeping body is not integrated and would not start to fall without this.
    if (b->kind == Kind::Dynamic) b->rigid->activate(true);
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    impl_->Flush();
    if (!Finite(mass) || mass <= 0.0f) Fail("SetMass", "mass must be finite and > 0");
    BodyRec* b = impl_->Body(id);
    if (!b || b->mass == mass) return;
    const float old = b->mass;
    b->mass = mass;
    // A static or kinematic body only records the mass; Rebuild uses it if a kinematic body
    // becomes dynamic.
    if (b->kind != Kind::Dynamic) return;
    // Inertia scales with mass at fixed shape and density.
    btVector3 inertia = b->rigid->getLocalInertia() * (mass / old);
    // Going from 2 kg to 5 kg multiplies each moment by 2.5, so the colliders need not be measured
    // again. The world-space tensor is derived from these values and is refreshed on the next
    // line.
    b->rigid->setMassProps(mass, inertia);
    b->rigid->updateInertiaTensor();
    impl_->ApplyFactors(*b);
    b->rigid->activate(true);
}

float PhysicsWorld::GetMass(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? b->mass : 0.0f;
}

// Only the record changes. Bullet's damping stays at zero (see Rebuild), so there is nothing to
// flush or to pass on to the rigid body.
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
    // Also removes the velocity the body already has along newly frozen axes.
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
    // applyCentralForce and applyCentralImpulse respect the linear factor themselves;
    // setLinearVelocity does not, so it is applied here.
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
    // Bullet expects the lever arm relative to the centre of mass, in world axes. The Flush above
    // makes sure that centre is current.
    const btVector3 rel = ToBt(position) - rb.getCenterOfMassPosition();
    switch (mode) {
    case ForceMode::Force: rb.applyForce(f, rel); break;
    case ForceMode::Acceleration: rb.applyForce(f * b->mass, rel); break;
    case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
    // The impulse f * mass changes the linear velocity by exactly f on free axes, while the spin
    // it adds still depends on the inertia.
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
        // With a moment of 4 about an axis the inverse holds 0.25, so an angular acceleration of 3
        // becomes a torque of 12. A singular tensor cannot be inverted and yields no torque.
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
    impl_->Flush();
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
        // At or beyond the radius the body is not touched and is not woken either.
        if (distance >= radius) return;
        // Linear falloff: with radius 10 and distance 4 the scale is 0.6.
        scale = 1.0f - distance / radius;
    }
    // Only the direction uses the lowered point; the falloff above used the real distance. With up
    // along Y, an explosion at the origin, the centre of mass at (3, 0, 0) and a modifier of 4,
    // the direction is (3, 4, 0) / 5 = (0.6, 0.8, 0).
    glm::vec3 dir = com - (position - kWorldUp * upwardsModifier);
    float len = glm::length(dir);
    // A centre of mass right on that point gives no direction, so the push goes straight up.
    dir = len > 1e-6f ? dir / len : kWorldUp;
    AddForce(id, dir * (force * scale), mode);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    // A queued rebuild wakes a dynamic body, so it must run before the state is read.
    impl_->Flush();
    const BodyRec* b = impl_->Body(id);
    return b && b->kind == Kind::Dynamic && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
    impl_->Flush();
    BodyRec* b = impl_->Body(id);
    if (b && b->kind == Kind::Dynamic) b->rigid->activate(true);
}

} // namespace engine
