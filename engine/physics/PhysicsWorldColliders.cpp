// PhysicsWorld: colliders.
//   colliders         adding, removing, state and settings (a change marks the body
//                     for one rebuild before Bullet is next used)
//   static geometry   world-space triangles of static colliders for the navigation mesh
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <iterator>

#include <glm/gtc/type_ptr.hpp>

#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/ShapeMesher.h"

namespace engine {

// --- colliders -------------------------------------------------------------------------

ColliderId PhysicsWorld::AddCollider(BodyId body, const ColliderDesc& desc) {
    // The description is checked before the body is looked up, so bad values are reported even for
    // a dead body.
    ValidateCollider("AddCollider", desc);
    BodyRec* b = impl_->Body(body);
    if (!b) return {};
    ColliderRec rec;
    rec.body = body.index;
    rec.desc = desc;
    // The stored rotation is kept at unit length, so the collider's local transform is a pure
    // rotation and offset.
    rec.desc.rotation = glm::normalize(desc.rotation);
    rec.shape = impl_->TakeShape(rec.desc);
    auto key = impl_->colliders.Emplace(std::move(rec));
    ColliderRec& c = *impl_->colliders.AtIndex(key.index);
    c.shape->setUserIndex(static_cast<int>(key.index));
    c.shape->setUserIndex2(kShapeTag);
    c.shape->setUserPointer(impl_.get());
    b->colliders.push_back(key.index);
    // The body is only marked here, so several colliders added in a row can share one rebuild.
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
    // Searched from the back: a body losing all its colliders loses them last to first.
    auto it = std::find(b.colliders.rbegin(), b.colliders.rend(), id.index);
    // A reverse iterator's base is one element further on, hence the step. In {4, 7, 9} a search
    // for 7 has its base at 9, and after next the base is 7 itself.
    if (it != b.colliders.rend()) b.colliders.erase(std::next(it).base());
    // Ownership moves to the retired list, because erasing the record would otherwise destroy the
    // shape before the marked rebuild has run.
    impl_->retiredShapes.push_back({ShapeKind(c->desc), std::move(c->shape)});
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
    // Setting the current value again returns early and so costs no rebuild.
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
    // A character's capsule has its own collision object, so it enters or leaves the world
    // directly instead of through a rebuild.
    if (b.kind == Kind::Character) {
        impl_->Flush();
        btCollisionObject* o = c->object.get();
        // The broadphase handle shows whether the object is in the world, which prevents adding or
        // removing it twice.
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
    // The record is updated before either branch, so both the refilter and the later rebuild start
    // from the new layer.
    c->desc.layer = layer;
    BodyRec& b = *impl_->bodies.AtIndex(c->body);
    if (b.kind == Kind::Character) {
        impl_->Flush();
        impl_->Refilter(c->object.get());
    } else {
        impl_->MarkForRebuild(c->body);
    }
}

// --- static geometry -------------------------------------------------------------------

std::vector<Triangle> PhysicsWorld::StaticGeometry(uint32_t layerMask) const {
    // Triangles are built from the collider records, not from Bullet's shapes. Moving bodies and
    // characters are left out.
    std::vector<Triangle> out;
    impl_->bodies.ForEach([&](uint32_t, const BodyRec& b) {
        if (b.kind != Kind::Static) return;
        const btTransform pose = impl_->Pose(b);
        for (uint32_t slot : b.colliders) {
            const ColliderRec& c = *impl_->colliders.AtIndex(slot);
            // Bit n of the mask stands for layer n: a mask of 8 lets through layer 3 alone, as 8
            // >> 3 is 1.
            if (!c.enabled || c.desc.isTrigger || !((layerMask >> c.desc.layer) & 1u)) continue;
            btScalar m[16];
            (pose * ColliderLocal(c.desc)).getOpenGLMatrix(m);
            glm::mat4 toWorld;
            // Both libraries store matrices by column, so the elements copy across in order
            // without a transpose. Going one by one also converts btScalar if Bullet is built with
            // doubles.
            for (int i = 0; i < 16; ++i) glm::value_ptr(toWorld)[i] = m[i];
            const Dims dims = EffectiveDims(c.desc);
            switch (c.desc.shape) {
            case ColliderShape::Box: ShapeMesher::Box(dims.half, toWorld, out); break;
            case ColliderShape::Sphere: ShapeMesher::Sphere(dims.radius, toWorld, out); break;
            case ColliderShape::Capsule:
                // Only the capsule needs the direction, since its long axis may lie along X, Y or
                // Z.
                ShapeMesher::Capsule(dims.radius, dims.height, c.desc.direction, toWorld, out);
                break;
            }
        }
    });
    return out;
}
} // namespace engine
