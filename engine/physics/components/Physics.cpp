/*
 * Runs scene queries and collision settings against the current engine's PhysicsWorld. A query
 * first attaches waiting colliders through System, lets the world find the hits, then turns the
 * userData stored with them back into Collider components, leaving out those whose component is
 * gone. Settings go straight to the world without that flush. The scratch lists are overwritten by
 * later queries, so results are copied out of them before returning.
 */
#include "engine/physics/components/Physics.h"

#include <algorithm>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/physics/components/Collider.h"
#include "engine/physics/components/PhysicsSystem.h"
#include "engine/physics/components/Rigidbody.h"

namespace engine {

namespace {

// A live collider queued when its Rigidbody was disabled is out of the world until the flush.
// Queries therefore get the system here: with a plain Current() a ray could pass through such a
// collider.
PhysicsSystem& System() {
    PhysicsSystem& system = PhysicsSystem::Current();
    system.FlushPending();
    return system;
}

// Gives nullopt when userData no longer names a live component, so a caller can end up with fewer
// hits than the world reported. For a child collider of a compound body, transform is the carrying
// body's while collider still names the child.
std::optional<RaycastHit> ToHit(const RayHit& h) {
    Collider* c = PhysicsSystem::ResolveCollider(h.userData);
    if (!c) return std::nullopt;
    RaycastHit hit;
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    hit.collider = c;
    hit.rigidbody = c->attachedRigidbody();
    hit.transform = hit.rigidbody ? &hit.rigidbody->transform() : &c->transform();
    return hit;
}

void ToHits(const std::vector<RayHit>& hits, std::vector<RaycastHit>& out) {
    out.clear();
    for (const RayHit& h : hits)
        if (auto hit = ToHit(h)) out.push_back(*hit);
}

std::vector<RaycastHit> ToHits(const std::vector<RayHit>& hits) {
    std::vector<RaycastHit> out;
    // An upper bound, since unresolved hits are left out.
    out.reserve(hits.size());
    ToHits(hits, out);
    return out;
}

// The world's hits of the latest query; kept so that repeated queries reuse it. Only
// the main thread queries.
std::vector<RayHit>& Scratch() {
    static thread_local std::vector<RayHit> hits;
    return hits;
}

// The cast keeps the bit pattern: AllLayers (-1) becomes 0xFFFFFFFF and DefaultRaycastLayers (-5)
// becomes 0xFFFFFFFB, which has bit 2 clear.
uint32_t Mask(int layerMask) { return static_cast<uint32_t>(layerMask); }

} // namespace

// Needs a filled-in hit: collider is null in a default-made RaycastHit.
GameObject& RaycastHit::gameObject() const { return collider->gameObject(); }

std::optional<RaycastHit> Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                           int layerMask, bool hitTriggers) {
    PhysicsWorld& world = System().world();
    auto hit = world.Raycast(origin, direction, maxDistance, Mask(layerMask), hitTriggers);
    if (!hit) return std::nullopt;
    if (auto found = ToHit(*hit)) return found;
    // The nearest collider has no component any more: take the nearest that has one.
    std::vector<RayHit>& all = Scratch();
    // The full list comes nearest first, so the first hit that resolves is the answer.
    world.RaycastAll(origin, direction, maxDistance, Mask(layerMask), hitTriggers, all);
    for (const RayHit& h : all)
        if (auto found = ToHit(h)) return found;
    return std::nullopt;
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers) {
    return Raycast(ray.origin, ray.direction, maxDistance, layerMask, hitTriggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            int layerMask, bool hitTriggers) {
    return ToHits(System().world().RaycastAll(origin, direction, maxDistance, Mask(layerMask), hitTriggers));
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers) {
    return RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, hitTriggers);
}

void Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                         bool hitTriggers, std::vector<RaycastHit>& out) {
    std::vector<RayHit>& all = Scratch();
    System().world().RaycastAll(origin, direction, maxDistance, Mask(layerMask), hitTriggers, all);
    ToHits(all, out);
}

std::optional<RaycastHit> Physics::Linecast(const glm::vec3& start, const glm::vec3& end, int layerMask,
                                            bool hitTriggers) {
    // One vector gives both direction and limit: from (1,0,0) to (4,4,0) it is (3,4,0), so
    // maxDistance is 5, the distance between the points.
    const glm::vec3 d = end - start;
    return Raycast(start, d, glm::length(d), layerMask, hitTriggers);
}

std::optional<RaycastHit> Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                              float maxDistance, int layerMask, bool hitTriggers) {
    auto hit = System().world().SphereCast(origin, radius, direction, maxDistance, Mask(layerMask), hitTriggers);
    if (!hit) return std::nullopt;
    return ToHit(*hit);
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, int layerMask, bool hitTriggers) {
    std::vector<Collider*> out;
    OverlapSphere(center, radius, out, layerMask, hitTriggers);
    return out;
}

size_t Physics::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out, int layerMask,
                              bool hitTriggers) {
    PhysicsSystem& system = System();
    out.clear();
    // The world fills the system's id list, which keeps its storage between calls and is shared
    // with CheckSphere. The ids are then resolved to components, so the returned count is that of
    // out and may be smaller than the id list.
    system.world().OverlapSphere(center, radius, Mask(layerMask), system.overlapScratch_, hitTriggers);
    for (ColliderId id : system.overlapScratch_)
        if (Collider* c = PhysicsSystem::ResolveCollider(system.world().GetColliderUserData(id))) out.push_back(c);
    return out.size();
}

bool Physics::CheckSphere(const glm::vec3& center, float radius, int layerMask, bool hitTriggers) {
    PhysicsSystem& system = System();
    system.world().OverlapSphere(center, radius, Mask(layerMask), system.overlapScratch_, hitTriggers);
    return !system.overlapScratch_.empty();
}

void Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    if (!a.inWorld_ || !b.inWorld_) {
        Debug::LogWarning("Physics.IgnoreCollision: both colliders must be active ('" + a.gameObject().name() + "', '" +
                          b.gameObject().name() + "')");
        return;
    }
    PhysicsSystem::Current().world().IgnoreCollision(a.id_, b.id_, ignore);
    // The pair is noted on both colliders, so whichever is rebuilt can restore it from its own
    // list. Ids are stored, not pointers, so an entry can outlive the other collider. Ignoring a
    // pair twice leaves one entry, and lifting an ignore that was not set changes nothing.
    auto note = [ignore](Collider& self, const Collider& other) {
        auto& list = self.ignored_;
        auto it = std::find(list.begin(), list.end(), other.id());
        if (ignore && it == list.end()) list.push_back(other.id());
        if (!ignore && it != list.end()) list.erase(it);
    };
    note(a, b);
    note(b, a);
}

bool Physics::GetIgnoreCollision(const Collider& a, const Collider& b) {
    // A collider outside the world has no pair state there to ask about, so the answer is false.
    if (!a.inWorld_ || !b.inWorld_) return false;
    return PhysicsSystem::Current().world().IsCollisionIgnored(a.id_, b.id_);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    // The world stores whether layers collide, the opposite of ignore, hence the negation here and
    // in the getter.
    PhysicsSystem::Current().world().SetLayerCollision(layerA, layerB, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    return !PhysicsSystem::Current().world().LayersCollide(layerA, layerB);
}

glm::vec3 Physics::gravity() { return PhysicsSystem::Current().world().Gravity(); }

void Physics::SetGravity(const glm::vec3& gravity) { PhysicsSystem::Current().world().SetGravity(gravity); }

void Physics::SyncTransforms() { PhysicsSystem::Current().SyncTransforms(); }

} // namespace engine
