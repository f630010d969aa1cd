/*
 * Sends both a body's entry and a call of Activate by name through one step that enables the
 * linked box collider. The entering collider is not examined, and an empty handle makes the step
 * do nothing.
 */
#include "game/campaign/EdgeClimbTriggerActivate.h"

#include "engine/core/ComponentReflect.h"
#include "engine/physics/components/BoxCollider.h"

namespace game {

void EdgeClimbTriggerActivate::Reflect(engine::TypeBuilder<EdgeClimbTriggerActivate>& t) {
    t.Field("triggerToActivate", &EdgeClimbTriggerActivate::triggerToActivate)
        .Method("Activate", &EdgeClimbTriggerActivate::Activate);
}

void EdgeClimbTriggerActivate::OnTriggerEnter(engine::Collider&) { Activate(); }

void EdgeClimbTriggerActivate::Activate() {
    if (engine::BoxCollider* trigger = triggerToActivate.get()) trigger->SetEnabled(true);
}

} // namespace game
