#pragma once
// Game time follows the global time scale; real time does not. The clock is
// injected: the engine only advances when told how much real time passed.
#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0.0;                 // game time since start
    float deltaTime = 0.0f;            // game time of this frame (fixed step inside FixedUpdate)
    double unscaledTime = 0.0;
    float unscaledDeltaTime = 0.0f;
    double realtimeSinceStartup = 0.0;
    double fixedTime = 0.0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

} // namespace engine
