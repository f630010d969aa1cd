/*
 * Hides the marker by disabling its MeshRenderer on Start; an object without one is left as it is.
 */
#include "game/weapons/WS_Waypoint.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/MeshRenderer.h"

namespace game {

void WS_Waypoint::Reflect(engine::TypeBuilder<WS_Waypoint>&) {}

void WS_Waypoint::Start() {
    if (auto* renderer = gameObject().GetComponent<engine::MeshRenderer>()) renderer->SetEnabled(false);
}

} // namespace game
