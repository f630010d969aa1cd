#pragma once
// A muzzle flash's light: its intensity falls by LightMult per second.
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WS_FlashLight : public engine::Component {
public:
    float LightMult = 2.0f;

    void Update() override;

    static void Reflect(engine::TypeBuilder<WS_FlashLight>& t);
};

} // namespace game
