#pragma once
// A climbable edge or ladder: a trigger volume on the same object. While the
// player's body is inside it and walks forward, the walker climbs straight up
// until it reaches `topPoint`'s height, then steps onto the top. The trigger may
// start switched off and be switched on by the level (an edge that can only be
// climbed once something has happened).
//
//   {"type": "BoxCollider", "isTrigger": true, "enabled": false, "size": [2, 4, 1]},
//   {"type": "ClimbableEdge", "topPoint": "Wall/Top"}
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Collider;
class GameObject;
} // namespace engine

namespace kits {

class FPSRigidBodyWalker;

class ClimbableEdge : public engine::Component {
public:
    // Where the body stands once over the edge (its origin); none: the top of this
    // object's trigger, straight above where the body climbed.
    engine::Handle<engine::GameObject> topPoint;
    float forwardInput = 0.1f;  // how far forward the walk input must push to climb

    void OnTriggerStay(engine::Collider& other) override;

    // The walker of the body `other` belongs to, if it is climbing-capable.
    static FPSRigidBodyWalker* WalkerOf(engine::Collider& other);

    static void Reflect(engine::TypeBuilder<ClimbableEdge>& t);
};

} // namespace kits
