/*
 * Forwards static calls to the clock of whichever engine is current, looked up anew on each call
 * so that nothing is kept from an earlier engine.
 */
#include "engine/time/Time.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
const TimeState& T() { return Engine::Current().time(); }
} // namespace

double Time::time() { return T().time; }
// Inside a fixed step this is the fixed length, so the same movement code suits both kinds of
// update.
float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
double Time::unscaledTime() { return T().unscaledTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
double Time::realtimeSinceStartup() { return T().realtimeSinceStartup; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
int64_t Time::frameCount() { return T().frameCount; }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }

} // namespace engine
