/*
 * Starts a climb when a walker is in the trigger and pushes forward. Each trigger call looks for
 * the walker above the touching collider, checks its state and input, works out the point to reach
 * and hands that to the walker's Climb. Nothing is stored here between calls, so the walker's own
 * isClimbing is what keeps a running climb from being started again.
 */
#include "kits/fps/ClimbableEdge.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/components/BoxCollider.h"
#include "kits/fps/FPSRigidBodyWalker.h"
#include "kits/fps/FpsInput.h"

namespace kits {

void ClimbableEdge::Reflect(engine::TypeBuilder<ClimbableEdge>& t) {
    t.Field("topPoint", &ClimbableEdge::topPoint).Field("forwardInput", &ClimbableEdge::forwardInput);
}

FPSRigidBodyWalker* ClimbableEdge::WalkerOf(engine::Collider& other) {
    for (engine::Transform* t = &other.transform(); t; t = t->parent())
        if (auto* walker = t->gameObject().GetComponent<FPSRigidBodyWalker>()) return walker;
    return nullptr;
}

void ClimbableEdge::OnTriggerStay(engine::Collider& other) {
    FPSRigidBodyWalker* walker = WalkerOf(other);
    if (!walker || walker->isClimbing() || walker->isFrozen()) return;
    const FpsInput* in = walker->gameObject().GetComponent<FpsInput>();
    if (!in || in->moveY < forwardInput) return;
    const glm::vec3 body = walker->transform().position();
    glm::vec3 top;
    if (const engine::GameObject* point = topPoint.get()) {
        top = point->transform().position();
    } else {
        // The top face of this object's box, straight above the body, a step further on.
        float height = transform().position().y;
        // The offset is in the box's own space, so the object's scale and rotation count: a size
        // of 4 around centre 0 gives a local height of 2.
        if (const auto* box = GetComponent<engine::BoxCollider>())
            height = transform().TransformPoint(box->center() + glm::vec3(0.0f, box->size().y * 0.5f, 0.0f)).y;
        glm::vec3 forward = walker->transform().forward();
        forward.y = 0.0f;
        // A forward pointing straight up or down leaves no flat direction, and normalising it
        // would divide by zero, so world +Z is used.
        forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0.0f, 0.0f, 1.0f);
        top = glm::vec3(body.x, height, body.z) + forward * 0.8f;
    }
    if (top.y <= body.y) return;  // nothing to climb from here
    walker->Climb(top);
}

} // namespace kits
