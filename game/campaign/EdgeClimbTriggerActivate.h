#pragma once
// A trigger volume that arms another: when any body enters it, `triggerToActivate`
// (the trigger of a climbable edge) is switched on, for good.
//
//   {"type": "EdgeClimbTriggerActivate", "triggerToActivate": "Mission_7/Wall/Ladder"}
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class BoxCollider;
class Collider;
} // namespace engine

namespace game {

class EdgeClimbTriggerActivate : public engine::Component {
public:
    engine::Handle<engine::BoxCollider> triggerToActivate;

    void OnTriggerEnter(engine::Collider& other) override;
    // Switches the trigger on (what entering does).
    void Activate();

    static void Reflect(engine::TypeBuilder<EdgeClimbTriggerActivate>& t);
};

} // namespace game
