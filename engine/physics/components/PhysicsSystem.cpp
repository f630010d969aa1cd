/*
 * Drives the physics world through a fixed step and maps between it and the scene's components.
 * FixedStep pushes transforms in, steps, writes poses back and then tells both sides of a contact
 * about it. The live lists hold plain pointers, and an item knows its own slot through liveIndex_,
 * so adding and removing take constant time. Events and the attach queue name colliders by
 * ObjectId instead, because what they name may be destroyed before its turn comes.
 */
#include "engine/physics/components/PhysicsSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/Collision.h"
#include "engine/physics/components/Rigidbody.h"

namespace engine {

PhysicsSystem& PhysicsSystem::Current() { return Engine::Current().Service<PhysicsSystem>(); }

Collider* PhysicsSystem::ResolveCollider(uint64_t userData) {
    // Only Collider components' ids are ever packed into collider userData, and a
    // live id names the object it was taken from: the cast needs no check.
    return static_cast<Collider*>(ResolveObject(Unpack(userData)));
}

// --- live lists ------------------------------------------------------------------

template <class T>
void PhysicsSystem::AddLive(std::vector<T*>& list, T& item) {
    // liveIndex_ is -1 while the item is off the list, so adding twice leaves one entry.
    if (item.liveIndex_ >= 0) return;
    item.liveIndex_ = static_cast<int>(list.size());
    list.push_back(&item);
}

template <class T>
void PhysicsSystem::RemoveLive(std::vector<T*>& list, T& item) {
    if (item.liveIndex_ < 0) return;
    const auto slot = static_cast<size_t>(item.liveIndex_);
    // The last entry fills the gap, so order is not kept: removing slot 1 of four moves the entry
    // in slot 3 to slot 1 and renumbers it.
    list[slot] = list.back();
    list[slot]->liveIndex_ = static_cast<int>(slot);
    list.pop_back();
    // Must come last: if item was itself the back entry, the renumbering above has just written
    // its old slot into it again.
    item.liveIndex_ = -1;
}

void PhysicsSystem::AddBody(Rigidbody& body) {
    AddLive(bodies_, body);
    MapBody(body.gameObject(), body); // a second body on one object waits its turn
}

void PhysicsSystem::MapBody(const GameObject& object, Rigidbody& body) {
    if (bodyByObject_.find(&object) != bodyByObject_.end()) return;
    if (spareBodyNodes_.empty()) {
        bodyByObject_.emplace(&object, &body);
        return;
    }
    // A node taken out of the map keeps its allocation, and its key may be changed while it is
    // outside. Bodies that are switched off and on again thus need no new node.
    BodyMap::node_type node = std::move(spareBodyNodes_.back());
    spareBodyNodes_.pop_back();
    node.key() = &object;
    node.mapped() = &body;
    bodyByObject_.insert(std::move(node));
}

void PhysicsSystem::RemoveBody(Rigidbody& body) {
    RemoveLive(bodies_, body);
    auto it = bodyByObject_.find(&body.gameObject());
    // A body that was waiting behind another on the same object was not the mapped one, so the map
    // stays as it is.
    if (it == bodyByObject_.end() || it->second != &body) return;
    spareBodyNodes_.push_back(bodyByObject_.extract(it));
    // Another live body on the object takes over the entry, the first in component order, so
    // LiveBodyOn goes on finding a carrier here.
    for (const auto& c : body.gameObject().components()) {
        auto* other = dynamic_cast<Rigidbody*>(c.get());
        if (other && other != &body && other->liveIndex_ >= 0) {
            MapBody(body.gameObject(), *other);
            break;
        }
    }
}

Rigidbody* PhysicsSystem::LiveBodyOn(const GameObject& object) const {
    if (bodyByObject_.empty()) return nullptr;
    auto it = bodyByObject_.find(&object);
    return it == bodyByObject_.end() ? nullptr : it->second;
}

// Counts bodies, not hierarchy levels: a body below two plain objects has depth 0, while one below
// a body that is itself below another has depth 2.
int PhysicsSystem::BodyDepth(const Rigidbody& body) const {
    int depth = 0;
    for (const Transform* up = body.transform().parent(); up; up = up->parent())
        if (LiveBodyOn(up->gameObject())) ++depth;
    return depth;
}
void PhysicsSystem::AddCollider(Collider& collider) { AddLive(colliders_, collider); }
void PhysicsSystem::RemoveCollider(Collider& collider) { RemoveLive(colliders_, collider); }
void PhysicsSystem::QueueAttach(Collider& collider) { pending_.push_back(collider.id()); }

void PhysicsSystem::FlushPending() {
    if (pending_.empty()) return;
    for (size_t i = 0; i < pending_.size(); ++i) {
        auto* c = dynamic_cast<Collider*>(ResolveObject(pending_[i]));
        // A destroyed collider resolves to null, one disabled since it was queued has no live
        // slot, and one attached in the meantime has inWorld_ set; none of them is added. The size
        // is read again on each round, so an entry queued during the loop is still handled before
        // the clear.
        if (c && c->liveIndex_ >= 0 && !c->inWorld_) c->AddToWorld();
    }
    pending_.clear();
}

// --- stepping --------------------------------------------------------------------

void PhysicsSystem::SyncTransforms() {
    FlushPending();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        bodies_[i]->depth_ = BodyDepth(*bodies_[i]);  // objects may have been re-parented since the last step
        bodies_[i]->SyncToWorld(world_);
    }
    for (size_t i = 0; i < colliders_.size(); ++i) colliders_[i]->SyncToWorld(world_);
}

void PhysicsSystem::FixedStep() {
    SyncTransforms();
    world_.Step(Engine::Current().time().fixedDeltaTime);
    // Outer bodies first, so writing a parent's pose never moves a nested body after
    // its own pose was written.
    int deepest = 0;
    // Without nested bodies this single pass is enough. With depths 0, 1 and 2 it writes the
    // outermost and finds deepest = 2, and the loop below makes two more passes. The depths are
    // those SyncTransforms stored at the start of this step.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        if (bodies_[i]->depth_ == 0) bodies_[i]->SyncFromWorld(world_);
        else deepest = std::max(deepest, bodies_[i]->depth_);
    }
    for (int depth = 1; depth <= deepest; ++depth)
        for (size_t i = 0; i < bodies_.size(); ++i)
            if (bodies_[i]->depth_ == depth) bodies_[i]->SyncFromWorld(world_);
    DeliverEvents();
}

void PhysicsSystem::DeliverEvents() {
    const std::vector<ContactEvent>& events = world_.Events();
    if (events.empty()) return;
    events_.assign(events.begin(), events.end());
    for (const ContactEvent& e : events_) {
        // Side A's callbacks may destroy what side B needs, which is why the second call resolves
        // its collider afresh.
        Deliver(e, true);
        Deliver(e, false);
    }
}

void PhysicsSystem::Deliver(const ContactEvent& e, bool sideA) {
    Collider* self = ResolveCollider(sideA ? e.userDataA : e.userDataB);
    if (!self) return;  // its component is gone: nobody left to tell on this side
    // Both ids are taken before the first delivery, because a callback there may destroy self or
    // its body and leave the pointers dangling.
    const ObjectId selfObject = self->gameObject().id();
    const ObjectId bodyObject = self->body_ ? self->body_->gameObject().id() : ObjectId{};
    DeliverTo(selfObject, e, sideA);
    // Index 0 stands for no carrier. When the body sits on the collider's own object, that object
    // has already been told and must not get the event twice.
    if (bodyObject.index != 0 && !(bodyObject == selfObject)) DeliverTo(bodyObject, e, sideA);
}

void PhysicsSystem::DeliverTo(ObjectId objectId, const ContactEvent& e, bool sideA) {
    const uint64_t selfData = sideA ? e.userDataA : e.userDataB;
    const uint64_t otherData = sideA ? e.userDataB : e.userDataA;
    // objectId was taken from a GameObject, so a live id still names one.
    auto* object = static_cast<GameObject*>(ResolveObject(objectId));
    if (!object) return;
    // The count is fixed up front, so components appended by a callback do not receive this event;
    // the check against the current size below covers a list that has shrunk.
    const size_t count = object->components().size();
    for (size_t i = 0; i < count; ++i) {
        // Everything is looked up again before each call: the last one may have
        // disabled, destroyed or added anything.
        object = static_cast<GameObject*>(ResolveObject(objectId));
        if (!object || object->IsDestroying() || i >= object->components().size()) return;
        Component* c = object->components()[i].get();
        if (c->IsDestroying() || !c->isActiveAndEnabled()) continue;
        Collider* other = ResolveCollider(otherData);
        // With the other collider gone there is nothing to report, so the object's remaining
        // components are passed over as well.
        if (!other) return;
        if (e.trigger) {
            switch (e.phase) {
            case ContactPhase::Enter: c->OnTriggerEnter(*other); break;
            case ContactPhase::Stay: c->OnTriggerStay(*other); break;
            case ContactPhase::Exit: c->OnTriggerExit(*other); break;
            }
            continue;
        }
        Collision collision;
        collision.collider = other;
        collision.gameObject = &other->gameObject();
        collision.rigidbody = other->attachedRigidbody();
        collision.transform = collision.rigidbody ? &collision.rigidbody->transform() : &other->transform();
        collision.thisCollider = ResolveCollider(selfData);
        collision.point = e.point;
        // The event holds side A's normal, and its velocity is A's minus B's, while a receiver
        // expects the other's minus its own. If A moves at (5,0,0) into a resting B, the event has
        // (5,0,0): A is given (-5,0,0) and B (5,0,0).
        collision.normal = sideA ? e.normal : -e.normal;
        collision.relativeVelocity = sideA ? -e.relativeVelocity : e.relativeVelocity;
        switch (e.phase) {
        case ContactPhase::Enter: c->OnCollisionEnter(collision); break;
        case ContactPhase::Stay: c->OnCollisionStay(collision); break;
        case ContactPhase::Exit: c->OnCollisionExit(collision); break;
        }
    }
}

} // namespace engine
