#include "game/weapons/demo/WS_FlashLight.h"

#include <algorithm>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/Light.h"
#include "engine/time/Time.h"

namespace game {

void WS_FlashLight::Reflect(engine::TypeBuilder<WS_FlashLight>& t) { t.Field("LightMult", &WS_FlashLight::LightMult); }

void WS_FlashLight::Update() {
    // A light has no negative intensity: the fade stops at dark.
    if (auto* light = gameObject().GetComponent<engine::Light>())
        light->intensity = std::max(0.0f, light->intensity - LightMult * engine::Time::deltaTime());
}

} // namespace game
