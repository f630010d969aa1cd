/*
 * Puts a collider into the physics world and keeps it matching its transform. It hangs either on
 * the nearest live Rigidbody, searched from its own object up through the parents, or on a static
 * body of its own; while it is in the world, a null body_ means the latter. Attach records the
 * pose, scale, parent and layer it used, and SyncToWorld compares these with the present ones to
 * choose between nudging the static body, rebuilding and looking for a new carrier. Subclasses
 * supply the shape through Describe.
 */
#include "engine/physics/components/Collider.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Finite.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/PhysicsSystem.h"
#include "engine/physics/components/Rigidbody.h"

namespace engine {

namespace {

// Carried colliders on child objects are compared with some slack: their pose
// relative to the body is recomputed from world transforms every step.
constexpr float kRelativeSlack = 1e-4f;


} // namespace

void Collider::SetTrigger(bool isTrigger) {
    if (isTrigger == isTrigger_) return;
    isTrigger_ = isTrigger;
    // The flag can change in place without a rebuild; outside the world, MakeDesc picks it up on
    // the next attach.
    if (inWorld_ && CarriedByBodies()) PhysicsSystem::Current().world().SetTrigger(id_, isTrigger);
}

void Collider::SetCenter(const glm::vec3& center) {
    if (!IsFinite(center)) throw std::invalid_argument("Collider::SetCenter: center is not finite");
    if (center == center_) return;
    center_ = center;
    Rebuild();
}

void Collider::OnEnable() {
    PhysicsSystem& system = PhysicsSystem::Current();
    system.AddCollider(*this);
    AddToWorld();
}

void Collider::OnDisable() {
    RemoveFromWorld();
    // Rebuilds keep the ignored pairs and reapply them, but disabling drops them on both sides.
    ForgetIgnores();
    PhysicsSystem::Current().RemoveCollider(*this);
}

int Collider::WorldLayer() const {
    const int layer = gameObject().layer();
    if (layer >= 0 && layer <= 31) return layer;
    Debug::LogWarning("Collider on '" + gameObject().name() + "': layer " + std::to_string(layer) +
                      " is outside 0..31; the collider uses layer 0");
    return 0;
}

Rigidbody* Collider::FindCarrier(const Rigidbody* except) const {
    if (!CarriedByBodies()) return nullptr;
    const PhysicsSystem& system = PhysicsSystem::Current();
    // The walk starts at the collider's own object, so a body there wins over one on a parent.
    for (const Transform* t = &transform(); t; t = t->parent()) {
        Rigidbody* rb = system.LiveBodyOn(t->gameObject());
        if (rb && rb != except && rb->body_.valid() && !rb->IsDestroying()) return rb;
    }
    return nullptr;
}

ColliderDesc Collider::MakeDesc(const glm::vec3& bodyPosition, const glm::quat& bodyRotation) const {
    const Transform& t = transform();
    ColliderDesc desc;
    Describe(desc, glm::abs(t.lossyScale()));
    const glm::quat toBody = glm::conjugate(bodyRotation);
    // The conjugate undoes a unit rotation. For a body at (10, 0, 0) turned 90 degrees about Y, a
    // world centre of (10, 0, -2) becomes (2, 0, 0) in the body's frame.
    desc.center = toBody * (t.TransformPoint(center_) - bodyPosition);
    desc.rotation = glm::normalize(toBody * t.rotation());
    desc.isTrigger = isTrigger_;
    desc.layer = WorldLayer();
    desc.userData = PhysicsSystem::Pack(id());
    return desc;
}

void Collider::Attach(Rigidbody* carrier) {
    PhysicsWorld& world = PhysicsSystem::Current().world();
    const Transform& t = transform();
    if (carrier) {
        const Transform& bt = carrier->transform();
        const ColliderDesc desc = MakeDesc(bt.position(), bt.rotation());
        id_ = world.AddCollider(carrier->body_, desc);
        body_ = carrier;
        carrier->colliders_.push_back(this);
        // For a carried collider the sync pose is relative to the body; for a static one, below,
        // it is the world pose. SyncToWorld relies on this difference.
        syncPosition_ = desc.center;
        syncRotation_ = desc.rotation;
    } else {
        BodyDesc bd;
        bd.type = BodyType::Static;
        bd.position = t.position();
        bd.rotation = t.rotation();
        bd.userData = PhysicsSystem::Pack(id());
        ownBody_ = world.CreateBody(bd);
        id_ = world.AddCollider(ownBody_, MakeDesc(bd.position, bd.rotation));
        syncPosition_ = bd.position;
        syncRotation_ = bd.rotation;
    }
    syncScale_ = t.lossyScale();
    syncParent_ = t.parent();
    layer_ = gameObject().layer();
    inWorld_ = true;
    ReapplyIgnores();
}

void Collider::AddToWorld() {
    if (inWorld_) return;
    Attach(FindCarrier(nullptr));
}

void Collider::RemoveFromWorld() {
    if (!inWorld_) return;
    PhysicsWorld& world = PhysicsSystem::Current().world();
    if (body_) {
        auto& list = body_->colliders_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        world.RemoveCollider(id_);
        body_ = nullptr;
    } else {
        world.DestroyBody(ownBody_);
        ownBody_ = {};
    }
    id_ = {};
    inWorld_ = false;
}

void Collider::Rehome(const Rigidbody* except) {
    Rigidbody* next = FindCarrier(except);
    // inWorld_ is tested too, because a null body_ also matches when no carrier is found and would
    // leave an unattached collider out of the world.
    if (inWorld_ && next == body_) return;
    RemoveFromWorld();
    // Attaches directly, since AddToWorld would search without the exception and could pick the
    // very body being left.
    Attach(next);
}

void Collider::Rebuild() {
    if (!inWorld_) return;
    RemoveFromWorld();
    // Both calls are virtual, so a subclass with its own way into the world is rebuilt by its own
    // rules.
    AddToWorld();
}

void Collider::ReapplyIgnores() {
    if (ignored_.empty()) return;
    PhysicsWorld& world = PhysicsSystem::Current().world();
    size_t kept = 0;
    for (size_t i = 0; i < ignored_.size(); ++i) {
        auto* other = dynamic_cast<Collider*>(ResolveObject(ignored_[i]));
        if (!other || other->liveIndex_ < 0) continue;  // gone or disabled: the pair is forgotten
        if (other->inWorld_) world.IgnoreCollision(id_, other->id_, true);
        // Compacts the list in place: if the second of three partners is gone, the third moves to
        // index 1 and the resize leaves two.
        ignored_[kept++] = ignored_[i];
    }
    ignored_.resize(kept);
}

void Collider::ForgetIgnores() {
    for (ObjectId otherId : ignored_) {
        auto* other = dynamic_cast<Collider*>(ResolveObject(otherId));
        if (!other) continue;
        auto& list = other->ignored_;
        list.erase(std::remove(list.begin(), list.end(), id()), list.end());
    }
    ignored_.clear();
}

void Collider::SyncLayer(PhysicsWorld& world) {
    const int layer = gameObject().layer();
    if (layer == layer_) return;
    // Stores the raw layer, not the one WorldLayer returns, so an out-of-range layer warns once
    // per change instead of on every sync.
    layer_ = layer;
    world.SetColliderLayer(id_, WorldLayer());
}

void Collider::SyncToWorld(PhysicsWorld& world) {
    if (!inWorld_) return;
    SyncLayer(world);
    const Transform& t = transform();
    if (t.parent() != syncParent_) {
        Rehome(nullptr);
        // Rehome returns early when the carrier stays the same, so the parent is recorded here;
        // otherwise this branch would run on every sync. Any remaining pose or scale change is
        // caught by the next one.
        if (inWorld_) syncParent_ = t.parent();
        return;
    }
    // Scale is baked into the shape by Describe, so it cannot be updated by moving the body.
    if (t.lossyScale() != syncScale_) {
        Rebuild();
        return;
    }
    if (!body_) {
        const glm::vec3 p = t.position();
        const glm::quat r = t.rotation();
        if (p != syncPosition_) {
            world.SetPosition(ownBody_, p);
            syncPosition_ = p;
        }
        if (r != syncRotation_) {
            world.SetRotation(ownBody_, r);
            syncRotation_ = r;
        }
        return;
    }
    if (&body_->gameObject() == &gameObject()) return;  // rides with the body's own transform
    const Transform& bt = body_->transform();
    const glm::quat toBody = glm::conjugate(bt.rotation());
    const glm::vec3 centre = toBody * (t.TransformPoint(center_) - bt.position());
    const glm::quat rotation = glm::normalize(toBody * t.rotation());
    // Smaller shifts leave syncPosition_ untouched, so slow drift adds up until it passes the
    // slack. The dot product is taken by magnitude because q and -q are the same rotation.
    if (glm::length(centre - syncPosition_) > kRelativeSlack ||
        std::abs(glm::dot(rotation, syncRotation_)) < 1.0f - kRelativeSlack * kRelativeSlack)
        Rebuild();
}

} // namespace engine
