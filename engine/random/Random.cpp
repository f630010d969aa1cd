#include "engine/random/Random.h"

#include "engine/core/Engine.h"
#include "engine/random/RandomGenerator.h"

namespace engine {

int Random::Range(int lo, int hi) { return Engine::Current().Service<RandomGenerator>().Range(lo, hi); }
float Random::Range(float lo, float hi) { return Engine::Current().Service<RandomGenerator>().Range(lo, hi); }
float Random::value() { return Engine::Current().Service<RandomGenerator>().Value(); }

} // namespace engine
