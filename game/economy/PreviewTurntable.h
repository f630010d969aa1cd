#pragma once
// Turns its object about the vertical axis at a steady rate: the weapon store's 3-D
// preview on its turntable.
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class PreviewTurntable : public engine::Component {
public:
    float degreesPerSecond = 40.0f;

    void Update() override;

    static void Reflect(engine::TypeBuilder<PreviewTurntable>& t);
};

} // namespace game
