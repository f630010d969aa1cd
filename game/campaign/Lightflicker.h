#pragma once
// A flickering light: each frame the light on the same object gets an intensity
// between `minFlickerIntensity` and `maxFlickerIntensity`, following smooth 2D noise
// along this light's own row (drawn once from 0 to 6) over the time since start.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Light;
}

namespace game {

class Lightflicker : public engine::Component {
public:
    float minFlickerIntensity = 0.5f;
    float maxFlickerIntensity = 2.5f;

    void Start() override;
    void Update() override;

    // Smooth noise in 0..1 at (row, time).
    static float Noise(float row, float time);

    float Row() const { return randomintensity; }

    static void Reflect(engine::TypeBuilder<Lightflicker>& t);

private:
    float randomintensity = 0.0f;
    double startTime_ = 0.0;
    engine::Handle<engine::Light> mylight;
};

} // namespace game
