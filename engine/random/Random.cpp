#include "engine/random/Random.h"

#include "engine/core/Engine.h"
#include "engine/core/Services.h"

namespace engine {

int Random::Range(int lo, int hi) { return Engine::Current().services().random.Range(lo, hi); }
float Random::Range(float lo, float hi) { return Engine::Current().services().random.Range(lo, hi); }
float Random::value() { return Engine::Current().services().random.Value(); }

} // namespace engine
