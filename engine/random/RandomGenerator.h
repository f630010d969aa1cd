#pragma once
// Seeded pseudo-random numbers that come out the same on every platform and
// standard library: xoshiro128** with its state filled by splitmix64, and our
// own conversions to ranges (no std:: distributions, whose output differs
// between implementations). Replays and tests rely on the exact sequence.
#include <cstdint>

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 0);

    // Restarts the sequence; equal seeds give equal sequences.
    void Seed(uint64_t seed);

    // Next raw 32-bit output.
    uint32_t NextU32();

    // Uniform integer in [minInclusive, maxExclusive), without modulo bias.
    // Returns minInclusive without drawing when maxExclusive <= minInclusive.
    int Range(int minInclusive, int maxExclusive);

    // Uniform float between the two bounds, both included; the bounds may be
    // given in either order. Always draws exactly one value.
    float Range(float minInclusive, float maxInclusive);

    // Uniform float in [0, 1], both ends included (24-bit resolution).
    float Value();

private:
    uint32_t state_[4];
};

// The engine's side sequence (see SideRandom): its own type so the engine can hold
// it next to the world's generator.
class SideRandomGenerator : public RandomGenerator {
public:
    // The side sequence differs from the world's for the same seed.
    static constexpr uint64_t kSeedOffset = 0x5eed5eed5eed5eedull;
    explicit SideRandomGenerator(uint64_t seed = 0) : RandomGenerator(seed ^ kSeedOffset) {}
};

} // namespace engine
