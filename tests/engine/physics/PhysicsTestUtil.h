/*
 * Builds one-collider bodies in a physics world and counts contact events for a chosen pair of
 * colliders. The box and sphere builders create the body first, because the collider is attached
 * to its id, and return both ids for later calls and comparisons. The counting helpers share one
 * pair test that ignores which collider comes first.
 */
#pragma once
// Small builders shared by the physics tests.
#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace physics_test {

using namespace engine;

struct Built {
    BodyId body;
    ColliderId collider;
};

// The centre goes to the body and the collider keeps its default offset, so moving the body moves
// the box with it. Size is the full extent on each axis.
inline Built AddBox(PhysicsWorld& w, BodyType type, glm::vec3 centre, glm::vec3 size, int layer = 0,
                    bool trigger = false, uint64_t userData = 0, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
    BodyDesc bd;
    bd.type = type;
    bd.position = centre;
    bd.rotation = rotation;
    Built b;
    b.body = w.CreateBody(bd);
    ColliderDesc cd;
    cd.shape = ColliderShape::Box;
    cd.size = size;
    cd.layer = layer;
    cd.isTrigger = trigger;
    cd.userData = userData;
    b.collider = w.AddCollider(b.body, cd);
    return b;
}

// Unlike AddBox, this can switch gravity off but takes no rotation.
inline Built AddSphere(PhysicsWorld& w, BodyType type, glm::vec3 centre, float radius, int layer = 0,
                       bool trigger = false, uint64_t userData = 0, bool gravity = true) {
    BodyDesc bd;
    bd.type = type;
    bd.position = centre;
    bd.useGravity = gravity;
    Built b;
    b.body = w.CreateBody(bd);
    ColliderDesc cd;
    cd.shape = ColliderShape::Sphere;
    cd.radius = radius;
    cd.layer = layer;
    cd.isTrigger = trigger;
    cd.userData = userData;
    b.collider = w.AddCollider(b.body, cd);
    return b;
}

// Static 40 x 1 x 40 slab whose top face is y = 0.
inline Built AddFloor(PhysicsWorld& w, int layer = 0, uint64_t userData = 0) {
    // Half the thickness of 1 is 0.5, so a centre at y = -0.5 puts the top at 0.
    return AddBox(w, BodyType::Static, {0, -0.5f, 0}, {40, 1, 40}, layer, false, userData);
}

inline bool SamePair(const ContactEvent& e, ColliderId x, ColliderId y) {
    return (e.a == x && e.b == y) || (e.a == y && e.b == x);
}

inline int Count(const std::vector<ContactEvent>& events, ColliderId x, ColliderId y, ContactPhase phase) {
    int n = 0;
    for (const ContactEvent& e : events)
        if (SamePair(e, x, y) && e.phase == phase) ++n;
    return n;
}

// Phase counts for one pair accumulated over several steps.
struct PhaseTally {
    int enter = 0, stay = 0, exit = 0;
    int triggerEvents = 0, collisionEvents = 0;
    // Adds to the running totals without clearing them, so call it once per step and start a new
    // tally for a new measurement. A matching event raises one kind counter and the counter of its
    // phase.
    void Add(const std::vector<ContactEvent>& events, ColliderId x, ColliderId y) {
        for (const ContactEvent& e : events) {
            if (!SamePair(e, x, y)) continue;
            (e.trigger ? triggerEvents : collisionEvents)++;
            if (e.phase == ContactPhase::Enter) ++enter;
            if (e.phase == ContactPhase::Stay) ++stay;
            if (e.phase == ContactPhase::Exit) ++exit;
        }
    }
};

} // namespace physics_test
