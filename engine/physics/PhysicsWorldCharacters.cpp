// PhysicsWorld: capsule characters.
//   the character's view of the world   sweeps, rays and push-outs for CharacterMotor
//   characters                          creation, moves, pose, height
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/physics/CharacterMotor.h"
#include "engine/physics/ExactRayTest.h"
#include "engine/physics/PhysicsQueryCollectors.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// --- the character's view of the world -------------------------------------------------

namespace {

// The character's view of the world for CharacterMotor.
class CharacterQueries final : public CharacterMotor::Queries {
public:
    // Keeps references only, so it must not outlive the world or the object. Move builds one on
    // the stack for each call.
    CharacterQueries(PhysicsWorld::Impl& impl, btCollisionObject& object, int collider)
        : impl_(impl), object_(object), collider_(collider) {}

    // Casts the character's own capsule, unrotated, from one centre to another. Bullet reports a
    // hit as a fraction of the path, so a fraction of 0.25 over a distance of 2 comes back as 0.5.
    // That is a true length only if dir is a unit vector.
    std::optional<CharacterMotor::Hit> Sweep(const glm::vec3& from, const glm::vec3& dir, float distance) override {
        btVector3 f = ToBt(from), t = ToBt(from + dir * distance);
        SweepCollector cb(impl_, ~0u, false, f, t);
        // The character's own object lives in the world being swept, so the collector has to be
        // told which object and collider slot are its own.
        cb.self = &object_;
        cb.selfCollider = collider_;
        cb.facing = ToBt(dir);
        // The cast holds because characters get their shape from MakeShape, which returns a convex
        // shape, the only kind convexSweepTest accepts.
        auto* shape = static_cast<const btConvexShape*>(object_.getCollisionShape());
        impl_.world.convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), f),
                                    btTransform(btQuaternion::getIdentity(), t), cb);
        if (!cb.hasHit()) return std::nullopt;
        btVector3 n = cb.m_hitNormalWorld;
        // A zero normal is passed on as it is, since normalizing it would divide by zero.
        if (n.length2() > 0.0f) n.normalize();
        return CharacterMotor::Hit{cb.m_closestHitFraction * distance, ToGlm(cb.m_hitPointWorld), ToGlm(n)};
    }

    // Unlike Sweep, the collector already stores a distance, so no fraction has to be scaled here.
    std::optional<CharacterMotor::Hit> Ray(const glm::vec3& from, const glm::vec3& dir, float distance) override {
        btVector3 f = ToBt(from), t = ToBt(from + dir * distance);
        RayCollector cb(impl_, ~0u, false, f, t, distance);
        cb.self = &object_;
        cb.selfCollider = collider_;
        ExactRayTest(impl_.world, f, t, cb);
        if (!cb.closest) return std::nullopt;
        return CharacterMotor::Hit{cb.closest->distance, cb.closest->point, cb.closest->normal};
    }

    // Pushes the capsule out of overlaps in at most four passes, because leaving one surface can
    // press it into another. A position that is already clear comes back unchanged.
    glm::vec3 Depenetrate(const glm::vec3& position) override {
        glm::vec3 p = position;
        for (int i = 0; i < 4; ++i) {
            // The contact test reads the pose from the object, so the real object is moved for
            // every pass. It is left at the last tested pose, and Move writes the final one
            // afterwards.
            object_.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
            OverlapCollector cb(impl_, &object_, ~0u, false);
            cb.selfCollider = collider_;
            cb.tolerance = -kPenetrationTolerance;
            impl_.world.contactTest(&object_, cb);
            // Penetration counts as negative distance. With a tolerance of 0.005, a deepest value
            // of -0.003 ends the loop, while -0.02 leads to another push.
            if (cb.deepest >= -kPenetrationTolerance) break;
            // The extra one percent carries the capsule slightly past the surface: a push of 0.1
            // moves it 0.101.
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

// --- characters ------------------------------------------------------------------------

CharacterId PhysicsWorld::CreateCharacter(const CharacterDesc& desc) {
    const char* where = "CreateCharacter";
    // All checks come before the first Emplace, so they run while no record exists yet.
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
    // Height includes both round caps, so it can't be less than the diameter. A radius of 0.4 with
    // a height of 0.5 is stored as 0.8, a sphere, and GetHeight reports 0.8.
    rec.character.height = std::max(desc.height, 2.0f * desc.radius);
    rec.character.stepOffset = desc.stepOffset;
    rec.character.slopeLimit = desc.slopeLimit;
    // A skin width of zero passes the check but is stored as 0.001, so the motor always works with
    // a gap above zero.
    rec.character.skinWidth = std::max(desc.skinWidth, 1e-3f);
    auto bodyKey = w.bodies.Emplace(std::move(rec));

    ColliderRec col;
    col.body = bodyKey.index;
    col.desc.shape = ColliderShape::Capsule;
    col.desc.radius = desc.radius;
    col.desc.height = std::max(desc.height, 2.0f * desc.radius);
    // Axis 1 is Y, the same axis along which SetHeight shifts the centre.
    col.desc.direction = 1;
    col.desc.layer = desc.layer;
    col.desc.friction = 0.0f;
    col.desc.userData = desc.userData;
    col.shape = MakeShape(col.desc);
    col.object = std::make_unique<btCollisionObject>();
    auto colKey = w.colliders.Emplace(std::move(col));
    // The record was moved into the container, so it is fetched again before its shape and object
    // are wired up.
    ColliderRec& c = *w.colliders.AtIndex(colKey.index);
    // The shape carries its collider slot, a tag and the world. SetHeight has to put the same
    // three on any replacement shape.
    c.shape->setUserIndex(static_cast<int>(colKey.index));
    c.shape->setUserIndex2(kShapeTag);
    c.shape->setUserPointer(&w);
    w.bodies.AtIndex(bodyKey.index)->colliders.push_back(colKey.index);

    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(desc.position)));
    // As a kinematic object the capsule is not moved by the solver; its pose changes only when
    // code here sets it.
    o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    o.forceActivationState(DISABLE_DEACTIVATION);
    // On the object the first index is the body slot and the second the collider slot, whereas on
    // the shape the first index is the collider slot.
    o.setUserIndex(static_cast<int>(bodyKey.index));
    o.setUserIndex2(static_cast<int>(colKey.index));
    o.setUserIndex3(kRoleCharacter);
    w.world.addCollisionObject(&o);
    return {bodyKey.index, bodyKey.generation};
}

void PhysicsWorld::DestroyCharacter(CharacterId id) {
    BodyRec* b = impl_->Character(id);
    if (!b) return;
    // Detaching comes first because erasing a collider record frees the shape and collision object
    // it owns.
    impl_->Detach(*b);
    for (uint32_t slot : b->colliders) {
        // Ignore entries are dropped by slot before the slot is released, so they can't carry over
        // to a later collider placed there.
        impl_->RemoveIgnores(slot);
        impl_->colliders.Erase({slot, impl_->colliders.GenerationAt(slot)});
    }
    impl_->bodies.Erase({id.index, id.generation});
}

bool PhysicsWorld::IsAlive(CharacterId id) const { return impl_->Character(id) != nullptr; }

CollisionFlags PhysicsWorld::Move(CharacterId id, const glm::vec3& displacement, float deltaTime) {
    // Pending collider changes are applied first, so the motor's queries meet the current world.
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
    // The Below flag from the previous move tells the motor whether the character starts on the
    // ground.
    CharacterMotor::Result result =
        motor.Move(start, displacement, HasFlag(ch.flags, CollisionFlags::Below));

    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(result.position)));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    // Refreshes the bounding box at once, so queries before the next step find the capsule in its
    // new place. A disabled character has no broadphase handle and is skipped.
    if (o.getBroadphaseHandle()) impl_->world.updateSingleAabb(&o);
    const float duration = deltaTime > 0.0f ? deltaTime : impl_->lastDt;
    // Velocity comes from the distance really covered. If a move of 2 is blocked after 0.5 within
    // 0.1 seconds, the speed is 5, not 20.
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

// This is the capsule's centre; its lowest point is half the height below.
glm::vec3 PhysicsWorld::GetPosition(CharacterId id) const {
    const BodyRec* b = impl_->Character(id);
    return b ? ToGlm(impl_->CharacterObject(*b)->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

// Teleports without sweeping or pushing out of overlaps. Velocity and flags are cleared, so the
// character counts as airborne until its next Move.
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

// Returns false for a dead id or when there is no room to grow, and in both cases the character is
// left as it was.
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
    // Growing from 1.2 to 1.8 raises the centre by 0.3, and shrinking back lowers it by 0.3.
    centre.y += 0.5f * (newHeight - ch.height);  // the bottom stays put

    ColliderDesc desc = c.desc;
    desc.height = newHeight;
    std::unique_ptr<btConvexInternalShape> shape = MakeShape(desc);
    shape->setUserIndex(static_cast<int>(slot));
    shape->setUserIndex2(kShapeTag);
    shape->setUserPointer(impl_.get());

    // Shrinking needs no test, since a shorter capsule with the same radius and bottom lies inside
    // the old one.
    if (newHeight > ch.height) {
        // Only grow into free space.
        btCollisionObject probe;
        probe.setCollisionShape(shape.get());
        probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
        OverlapCollector cb(*impl_, &probe, ~0u, false);
        cb.selfCollider = static_cast<int>(slot);
        cb.tolerance = -kPenetrationTolerance;
        // The probe overlaps the capsule it is meant to replace, so that object must be left out
        // of the test.
        cb.skip = &o;
        impl_->world.contactTest(&probe, cb);
        if (cb.deepest < -kPenetrationTolerance) return false;
    }

    const bool inWorld = o.getBroadphaseHandle() != nullptr;
    // Taking the object out and adding it again drops the contact data Bullet cached for the old
    // shape. A disabled character stays out of the world.
    if (inWorld) impl_->world.removeCollisionObject(&o);
    o.setCollisionShape(shape.get());
    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    if (inWorld) impl_->world.addCollisionObject(&o);
    // This frees the old shape, so it must follow setCollisionShape, while the object already
    // points to the new one.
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
    // The capsule is the first collider in the list, and RemoveCollider refuses to take it away.
    return b ? impl_->ColliderKey(b->colliders.front()) : ColliderId{};
}

} // namespace engine
