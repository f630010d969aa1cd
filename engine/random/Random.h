#pragma once
// Seeded randomness for behaviour code; every draw in the game goes through here.
namespace engine {

class Random {
public:
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float value();
};

// A second sequence from the same seed, for systems that must not shift the world's
// draws: advertising and its simulated networks. Drawing here leaves Random's
// sequence as it was, so a match or a level plays the same with or without ads.
class SideRandom {
public:
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float value();
};

} // namespace engine
