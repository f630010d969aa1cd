/*
 * Holds no state of its own: each call forwards to the generator held by the engine that is
 * current at that moment.
 */
#include "engine/random/Random.h"

#include "engine/core/Engine.h"
#include "engine/random/RandomGenerator.h"

namespace engine {

// Range(0, 1) picks this overload and can only return 0; a fractional result needs two float
// arguments.
int Random::Range(int lo, int hi) { return Engine::Current().Service<RandomGenerator>().Range(lo, hi); }
float Random::Range(float lo, float hi) { return Engine::Current().Service<RandomGenerator>().Range(lo, hi); }
float Random::value() { return Engine::Current().Service<RandomGenerator>().Value(); }

int SideRandom::Range(int lo, int hi) { return Engine::Current().Service<SideRandomGenerator>().Range(lo, hi); }
float SideRandom::Range(float lo, float hi) { return Engine::Current().Service<SideRandomGenerator>().Range(lo, hi); }
float SideRandom::value() { return Engine::Current().Service<SideRandomGenerator>().Value(); }

} // namespace engine
