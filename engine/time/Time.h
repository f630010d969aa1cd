#pragma once
// Static view of the current engine's clock, for behaviour code.
#include <cstdint>

namespace engine {

class Time {
public:
    static double time();
    static float deltaTime();
    static double unscaledTime();
    static float unscaledDeltaTime();
    static double realtimeSinceStartup();
    static float fixedDeltaTime();
    static int64_t frameCount();
    static float timeScale();
    // Changing the scale is traced; 0 freezes game time and fixed steps.
    static void SetTimeScale(float scale);
};

} // namespace engine
