#pragma once
// A waypoint marker: visible only while the scene is edited, hidden when it runs.
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WS_Waypoint : public engine::Component {
public:
    void Start() override;

    static void Reflect(engine::TypeBuilder<WS_Waypoint>& t);
};

} // namespace game
