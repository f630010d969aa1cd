/*
 * Drives a light's intensity from smooth noise. Start draws the noise row, notes the start time
 * and looks up the light; Update then samples Noise at that row each frame and blends the two
 * limits by the result.
 */
#include "game/campaign/Lightflicker.h"

#include <glm/glm.hpp>
#include <glm/gtc/noise.hpp>

#include "engine/core/ComponentReflect.h"
#include "engine/graphics/Light.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"

namespace game {

void Lightflicker::Reflect(engine::TypeBuilder<Lightflicker>& t) {
    t.Field("minFlickerIntensity", &Lightflicker::minFlickerIntensity)
        .Field("maxFlickerIntensity", &Lightflicker::maxFlickerIntensity)
        .Field("randomintensity", &Lightflicker::randomintensity)
        .Field("mylight", &Lightflicker::mylight);
}

float Lightflicker::Noise(float row, float time) {
    // Gradient noise lies in about -1..1; mapped and clamped to 0..1.
    const float n = glm::perlin(glm::vec2(row, time));
    // A raw value of -0.5 becomes 0.25, which the default limits 0.5 and 2.5 turn into an
    // intensity of 1.0.
    return glm::clamp(0.5f + 0.5f * n, 0.0f, 1.0f);
}

void Lightflicker::Start() {
    randomintensity = engine::Random::Range(0.0f, 6.0f);
    startTime_ = engine::Time::time();
    mylight = GetComponent<engine::Light>();
}

void Lightflicker::Update() {
    engine::Light* light = mylight.get();
    // Without a light on the object the component simply idles.
    if (!light) return;
    const float since = static_cast<float>(engine::Time::time() - startTime_);
    light->intensity = glm::mix(minFlickerIntensity, maxFlickerIntensity, Noise(randomintensity, since));
}

} // namespace game
