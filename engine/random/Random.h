#pragma once
// Seeded randomness for behaviour code; every draw in the game goes through here.
namespace engine {

class Random {
public:
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float value();
};

} // namespace engine
