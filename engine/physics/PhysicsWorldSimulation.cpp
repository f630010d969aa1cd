// PhysicsWorld: stepping and contact events.
//   contacts   touching pairs read from Bullet's manifolds, handed to the ContactTracker
//   stepping   drag, one Bullet step, trigger objects following, contact collection
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

// --- contacts --------------------------------------------------------------------------

glm::vec3 PhysicsWorld::Impl::EventVelocity(const BodyRec& b) const {
    switch (b.kind) {
    case Kind::Dynamic: return b.stepVelocity;
    case Kind::Kinematic: return ToGlm(b.rigid->getLinearVelocity());
    case Kind::Character: return b.character.velocity;
    case Kind::Static: break;
    }
    return glm::vec3(0.0f);
}

void PhysicsWorld::Impl::CollectContacts() {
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

// --- stepping --------------------------------------------------------------------------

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

} // namespace engine
