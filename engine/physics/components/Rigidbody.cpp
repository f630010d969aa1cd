/*
 * Keeps a Rigidbody component and its body in the physics world in step. Setters store a setting
 * and forward it if the body exists; OnEnable builds the body from the stored values and takes
 * over colliders, and OnDisable hands them on and destroys it. Around a step, SyncToWorld pushes
 * poses set by hand or requested through MovePosition and MoveRotation, and SyncFromWorld writes
 * the outcome back. Both rely on syncPosition_ and syncRotation_, the pose last exchanged: a
 * transform that differs from it was moved from outside.
 */
#include "engine/physics/components/Rigidbody.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/PhysicsSystem.h"

namespace engine {

namespace {

PhysicsWorld& World() { return PhysicsSystem::Current().world(); }

// The message names the public method and the argument, so callers pass their own name as where.
void CheckFinite(const char* where, float v, const char* what) {
    if (!std::isfinite(v)) throw std::invalid_argument(std::string("Rigidbody::") + where + ": " + what + " is not finite");
}

void CheckFinite(const char* where, const glm::vec3& v, const char* what) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        throw std::invalid_argument(std::string("Rigidbody::") + where + ": " + what + " is not finite");
}

// Accepts a quaternion of other than unit length and normalizes it: (0,0,0,2) comes back as
// (0,0,0,1). Near-zero ones have no direction to keep and throw. The finite test is on the length,
// so it also catches NaN parts and parts so large that their squares overflow.
glm::quat CheckRotation(const char* where, const glm::quat& q) {
    const float len = glm::length(glm::vec4(q.x, q.y, q.z, q.w));
    if (!std::isfinite(len) || len < 1e-6f)
        throw std::invalid_argument(std::string("Rigidbody::") + where + ": not a valid rotation");
    return glm::normalize(q);
}

} // namespace

// --- settings ------------------------------------------------------------------

void Rigidbody::SetMass(float mass) {
    if (!std::isfinite(mass) || mass <= 0.0f) throw std::invalid_argument("Rigidbody::SetMass: mass must be finite and > 0");
    // Stored even without a body, as in the other settings: MakeDesc reads the fields when the
    // component is next enabled. The checks come first, so a rejected value leaves the old one in
    // place.
    mass_ = mass;
    if (body_.valid()) World().SetMass(body_, mass);
}

void Rigidbody::SetDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0.0f) throw std::invalid_argument("Rigidbody::SetDrag: drag must be finite and >= 0");
    drag_ = drag;
    // The world takes both drags together, so the unchanged one is sent along.
    if (body_.valid()) World().SetDrag(body_, drag_, angularDrag_);
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    if (!std::isfinite(angularDrag) || angularDrag < 0.0f)
        throw std::invalid_argument("Rigidbody::SetAngularDrag: angular drag must be finite and >= 0");
    angularDrag_ = angularDrag;
    if (body_.valid()) World().SetDrag(body_, drag_, angularDrag_);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    if (body_.valid()) World().SetUseGravity(body_, useGravity);
}

void Rigidbody::SetKinematic(bool isKinematic) {
    if (isKinematic == isKinematic_) return;
    isKinematic_ = isKinematic;
    // A move requested under the old mode is dropped, since SyncToWorld treats the two modes
    // differently. Recording the transform below then makes the present pose the new baseline.
    hasMovePosition_ = hasMoveRotation_ = false;
    if (!body_.valid()) return;
    World().SetKinematic(body_, isKinematic);
    RecordTransform();
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    constraints_ = constraints;
    if (body_.valid()) World().SetFrozenAxes(body_, FrozenPosition(), FrozenRotation());
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    collisionDetection_ = mode;
    // The world knows just on and off: each mode other than Discrete turns continuous collision
    // on.
    if (body_.valid()) World().SetContinuousCollision(body_, mode != CollisionDetectionMode::Discrete);
}

glm::bvec3 Rigidbody::FrozenPosition() const {
    return {HasConstraint(constraints_, RigidbodyConstraints::FreezePositionX),
            HasConstraint(constraints_, RigidbodyConstraints::FreezePositionY),
            HasConstraint(constraints_, RigidbodyConstraints::FreezePositionZ)};
}

glm::bvec3 Rigidbody::FrozenRotation() const {
    return {HasConstraint(constraints_, RigidbodyConstraints::FreezeRotationX),
            HasConstraint(constraints_, RigidbodyConstraints::FreezeRotationY),
            HasConstraint(constraints_, RigidbodyConstraints::FreezeRotationZ)};
}

// --- state ---------------------------------------------------------------------

glm::vec3 Rigidbody::velocity() const { return body_.valid() ? World().GetVelocity(body_) : glm::vec3(0.0f); }

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    CheckFinite("SetVelocity", velocity, "velocity");
    // Unlike the settings, velocity has no field here: without a body the value is checked and
    // then dropped, and velocity() reads zero.
    if (body_.valid()) World().SetVelocity(body_, velocity);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return body_.valid() ? World().GetAngularVelocity(body_) : glm::vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    CheckFinite("SetAngularVelocity", velocity, "angular velocity");
    if (body_.valid()) World().SetAngularVelocity(body_, velocity);
}

// With a body this is the world's pose, so a transform moved by hand shows up here only after the
// next sync. Without one the transform answers.
glm::vec3 Rigidbody::position() const { return body_.valid() ? World().GetPosition(body_) : transform().position(); }

void Rigidbody::SetPosition(const glm::vec3& position) {
    CheckFinite("SetPosition", position, "position");
    transform().SetPosition(position);
    if (!body_.valid()) return;
    World().SetPosition(body_, position);
    // Transform and world now agree; without this record the next SyncToWorld would take the
    // change for a move by hand and push it again.
    RecordTransform();
}

glm::quat Rigidbody::rotation() const { return body_.valid() ? World().GetRotation(body_) : transform().rotation(); }

void Rigidbody::SetRotation(const glm::quat& rotation) {
    transform().SetRotation(CheckRotation("SetRotation", rotation));
    if (!body_.valid()) return;
    // Reads the rotation back from the transform, so the body gets the value the transform reports
    // and not the one passed in.
    World().SetRotation(body_, transform().rotation());
    RecordTransform();
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    return body_.valid() ? World().GetCenterOfMass(body_) : transform().position();
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    CheckFinite("AddForce", force, "force");
    if (body_.valid()) World().AddForce(body_, force, mode);
}

void Rigidbody::AddRelativeForce(const glm::vec3& localForce, ForceMode mode) {
    CheckFinite("AddRelativeForce", localForce, "force");
    // Turns the force from the body's axes to world axes. For a body rotated 90 degrees about Y, a
    // local (0,0,1) becomes (1,0,0). The check above runs first so that an error names this method
    // and not AddForce.
    AddForce(rotation() * localForce, mode);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
    CheckFinite("AddForceAtPosition", force, "force");
    CheckFinite("AddForceAtPosition", position, "position");
    if (body_.valid()) World().AddForceAtPosition(body_, force, position, mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    CheckFinite("AddTorque", torque, "torque");
    if (body_.valid()) World().AddTorque(body_, torque, mode);
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    CheckFinite("AddExplosionForce", force, "force");
    CheckFinite("AddExplosionForce", position, "position");
    CheckFinite("AddExplosionForce", upwardsModifier, "upwards modifier");
    if (!std::isfinite(radius) || radius < 0.0f)
        throw std::invalid_argument("Rigidbody::AddExplosionForce: radius must be finite and >= 0");
    if (body_.valid()) World().AddExplosionForce(body_, force, position, radius, upwardsModifier, mode);
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    CheckFinite("MovePosition", position, "position");
    // Just a request: the pose changes at the next sync, and a second call before then replaces
    // the first. The flag stays set until SyncFromWorld has used the target, or until the body is
    // enabled again or changes mode.
    movePosition_ = position;
    hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    moveRotation_ = CheckRotation("MoveRotation", rotation);
    hasMoveRotation_ = true;
}

bool Rigidbody::IsSleeping() const { return body_.valid() && World().IsSleeping(body_); }

void Rigidbody::WakeUp() {
    if (body_.valid()) World().WakeUp(body_);
}

// --- lifecycle -----------------------------------------------------------------

void Rigidbody::SanitizeLoadedValues() {
    const std::string& name = gameObject().name();
    // Reflect exposes the fields directly, so loaded values have not passed the setters' checks.
    // Written as a negated comparison so that NaN, which fails every ordering test, is replaced
    // too.
    if (!(mass_ > 0.0f)) {
        Debug::LogWarning("Rigidbody on '" + name + "': mass must be > 0; using 1");
        mass_ = 1.0f;
    }
    if (!(drag_ >= 0.0f)) {
        Debug::LogWarning("Rigidbody on '" + name + "': drag must be >= 0; using 0");
        drag_ = 0.0f;
    }
    if (!(angularDrag_ >= 0.0f)) {
        Debug::LogWarning("Rigidbody on '" + name + "': angular drag must be >= 0; using 0");
        angularDrag_ = 0.0f;
    }
}

// Collects the stored settings and the transform's current world pose, so changes made while
// disabled take effect here. Expects values already cleaned by SanitizeLoadedValues.
BodyDesc Rigidbody::MakeDesc() const {
    BodyDesc desc;
    desc.type = isKinematic_ ? BodyType::Kinematic : BodyType::Dynamic;
    desc.mass = mass_;
    desc.position = transform().position();
    desc.rotation = transform().rotation();
    desc.linearDrag = drag_;
    desc.angularDrag = angularDrag_;
    desc.useGravity = useGravity_;
    desc.continuousCollision = collisionDetection_ != CollisionDetectionMode::Discrete;
    desc.freezePosition = FrozenPosition();
    desc.freezeRotation = FrozenRotation();
    desc.userData = PhysicsSystem::Pack(id());
    return desc;
}

// SyncToWorld compares exactly, so the record has to be what the transform returns, not what was
// written to it: rounding inside the transform would otherwise pass for a move by hand.
void Rigidbody::RecordTransform() {
    syncPosition_ = transform().position();
    syncRotation_ = transform().rotation();
}

void Rigidbody::OnEnable() {
    PhysicsSystem& system = PhysicsSystem::Current();
    SanitizeLoadedValues();
    // The loaded values must be repaired before this call. The body and its entry in the system
    // must in turn exist before the Rehome calls below, which look for the nearest carrier.
    body_ = system.world().CreateBody(MakeDesc());
    RecordTransform();
    hasMovePosition_ = hasMoveRotation_ = false;
    system.AddBody(*this);
    // Claim the live colliders of this object and its children that no nearer body carries.
    std::vector<Collider*>& found = claimScratch_;
    found.clear();
    gameObject().GetComponentsInChildren<Collider>(found);
    // Colliders that are not live are left alone, as are those that refuse a carrier, such as a
    // character controller. Rehome makes the choice itself, so a collider with a nearer body stays
    // with that one.
    for (Collider* c : found)
        if (c->liveIndex_ >= 0 && c->CarriedByBodies()) c->Rehome(nullptr);
    found.clear();
}

void Rigidbody::OnDisable() {
    PhysicsSystem& system = PhysicsSystem::Current();
    const BodyId old = body_;
    // Cleared before the colliders are handed on, so a search for a carrier no longer finds a body
    // here. The handle in old is still needed to destroy it at the end.
    body_ = {};
    // Hand the colliders on to the next body up, or make them static. When the whole
    // object is being deactivated they are about to go too: they wait instead.
    const bool leaving = !gameObject().activeInHierarchy();
    std::vector<Collider*> carried;
    // Walks a local list, so that colliders leaving or joining bodies during the loops cannot
    // disturb the iteration.
    carried.swap(colliders_);
    if (leaving) {
        // Last to first, so the world drops each from the end of the body's list.
        for (auto it = carried.rbegin(); it != carried.rend(); ++it) (*it)->RemoveFromWorld();
        // FlushPending later attaches those that are still live and skips those disabled in the
        // meantime, which spares building static colliders for an object that is going away.
        for (Collider* c : carried) system.QueueAttach(*c);
    } else {
        for (Collider* c : carried) c->Rehome(this);
    }
    // The list's storage stays with the body for its next life.
    carried.clear();
    // Skipped if colliders_ has gained entries meanwhile, as the swap would lose them.
    if (colliders_.empty()) colliders_.swap(carried);
    // Comes after the colliders have been moved or removed, so none is still attached to the body
    // when it goes.
    system.world().DestroyBody(old);
    system.RemoveBody(*this);
}

// --- per step ------------------------------------------------------------------

void Rigidbody::SyncToWorld(PhysicsWorld& world) {
    const Transform& t = transform();
    // A requested target wins over the transform, and the two halves are independent: with
    // MovePosition alone, the rotation still follows the transform.
    glm::vec3 p = hasMovePosition_ ? movePosition_ : t.position();
    glm::quat r = hasMoveRotation_ ? moveRotation_ : t.rotation();
    if (isKinematic_) {
        // A kinematic body is driven to its pose with MoveKinematic, and just when the pose has
        // changed. The record is updated at once, because SyncFromWorld returns early for a body
        // that merely follows its transform.
        if (p != syncPosition_ || r != syncRotation_) {
            world.MoveKinematic(body_, p, r);
            syncPosition_ = p;
            syncRotation_ = r;
        }
        return;
    }
    // For a dynamic body a difference means a teleport. That includes a nested body whose parent
    // was moved by hand, since its world pose changed with the parent. The record is left for
    // SyncFromWorld to refresh.
    if (p != syncPosition_) world.SetPosition(body_, p);
    if (r != syncRotation_) world.SetRotation(body_, r);
}

void Rigidbody::SyncFromWorld(PhysicsWorld& world) {
    Transform& t = transform();
    if (isKinematic_) {
        // Without a request the transform is the source of a kinematic body's pose and there is
        // nothing to write back. If an outer body's write has just carried it along, the next
        // SyncToWorld sees the difference and moves the body after it.
        if (!hasMovePosition_ && !hasMoveRotation_) return;
        if (hasMovePosition_) t.SetPosition(movePosition_);
        if (hasMoveRotation_) t.SetRotation(moveRotation_);
    } else {
        // A nested body is written even asleep: its parent may have carried its transform off.
        if (depth_ == 0 && world.IsSleeping(body_) && !hasMovePosition_ && !hasMoveRotation_) return;
        t.SetPosition(world.GetPosition(body_));
        t.SetRotation(world.GetRotation(body_));
    }
    // The targets are used up here; left set, they would override the transform again at the next
    // step.
    hasMovePosition_ = hasMoveRotation_ = false;
    RecordTransform();
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass_)
        .Field("drag", &Rigidbody::drag_)
        .Field("angularDrag", &Rigidbody::angularDrag_)
        .Field("useGravity", &Rigidbody::useGravity_)
        .Field("isKinematic", &Rigidbody::isKinematic_)
        .Field("constraints", &Rigidbody::constraints_)
        .Field("collisionDetectionMode", &Rigidbody::collisionDetection_)
        .Method("WakeUp", &Rigidbody::WakeUp);
}

} // namespace engine
