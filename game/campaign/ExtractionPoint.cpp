/*
 * Turns an entry into a trigger volume into a won mission: the handler decides whether the
 * collider belongs to the player, and PlayerReached passes the win to the current
 * InGameController. Without a controller nothing happens.
 */
#include "game/campaign/ExtractionPoint.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/components/Collider.h"
#include "game/campaign/InGameController.h"

namespace game {

void ExtractionPoint::Reflect(engine::TypeBuilder<ExtractionPoint>& t) {
    t.Method("PlayerReached", &ExtractionPoint::PlayerReached);
}

void ExtractionPoint::OnTriggerEnter(engine::Collider& other) {
    InGameController* controller = InGameController::Instance();
    if (!controller) return;
    // The player's collider may sit on the body or on a child of it.
    const engine::GameObject* player = controller->Player.get();
    // Starts at the collider's own object and climbs to the root, stopping at the first match.
    for (const engine::Transform* t = &other.transform(); t; t = t->parent()) {
        const engine::GameObject& o = t->gameObject();
        // With Player unset the pointer is null and equals no object, so the tag alone decides.
        if (&o == player || o.tag() == "Player") {
            PlayerReached();
            return;
        }
    }
}

void ExtractionPoint::PlayerReached() {
    if (InGameController* controller = InGameController::Instance()) controller->MissionComplete();
}

} // namespace game
