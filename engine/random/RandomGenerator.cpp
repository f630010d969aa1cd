#include "engine/random/RandomGenerator.h"

namespace engine {

namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

} // namespace

RandomGenerator::RandomGenerator(uint64_t seed) { Seed(seed); }

void RandomGenerator::Seed(uint64_t seed) {
    // Two consecutive splitmix64 outputs always differ, so the state is never
    // all zeros (the one state xoshiro cannot leave).
    uint64_t x = seed;
    uint64_t a = SplitMix64(x);
    uint64_t b = SplitMix64(x);
    state_[0] = static_cast<uint32_t>(a);
    state_[1] = static_cast<uint32_t>(a >> 32);
    state_[2] = static_cast<uint32_t>(b);
    state_[3] = static_cast<uint32_t>(b >> 32);
}

uint32_t RandomGenerator::NextU32() {
    uint32_t* s = state_;
    const uint32_t result = Rotl(s[1] * 5u, 7) * 9u;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Span fits in 32 bits even for [INT_MIN, INT_MAX).
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Lemire's multiply-and-reject: the high word of x * span is uniform once
    // the low words that would over-represent some results are thrown away.
    uint64_t m = static_cast<uint64_t>(NextU32()) * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

float RandomGenerator::Range(float minInclusive, float maxInclusive) {
    const float t = Value();
    // Separate double steps keep the result independent of whether the
    // compiler fuses the multiply and add.
    const double span = static_cast<double>(maxInclusive) - static_cast<double>(minInclusive);
    const double scaled = span * static_cast<double>(t);
    const double sum = static_cast<double>(minInclusive) + scaled;
    auto r = static_cast<float>(sum);
    const float lo = minInclusive < maxInclusive ? minInclusive : maxInclusive;
    const float hi = minInclusive < maxInclusive ? maxInclusive : minInclusive;
    if (r < lo) r = lo;
    if (r > hi) r = hi;
    return r;
}

float RandomGenerator::Value() {
    // Top 24 bits over 2^24 - 1: every result is exact and both 0 and 1 occur.
    const uint32_t bits = NextU32() >> 8;
    return static_cast<float>(static_cast<double>(bits) / 16777215.0);
}

} // namespace engine
