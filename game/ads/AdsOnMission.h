#pragma once
// The interstitial plan per campaign level: which networks to try, in order, after a
// won and after a lost level. Entry i belongs to level number i (counted from 0).
#include <string>
#include <vector>

#include "engine/registry/TypeBuilderFwd.h"

namespace game {

struct AdsOnMission {
    // Stored as its integer value; values without an adapter (and unknown ones) are
    // passed over when the plan is walked.
    enum AdType { UnityAds = 0, GoogleAdMob = 1, Facebook = 2, Chartboost = 3 };

    struct MissionAds {
        std::string levelNo;          // a label for the author; never read
        std::vector<int> adTypes;     // AdType values, in order of preference

        static void Reflect(engine::TypeBuilder<MissionAds>& t);
    };

    std::vector<MissionAds> missionCompleteAds;
    std::vector<MissionAds> missionFailedAds;

    static bool IsKnown(int value) { return value >= UnityAds && value <= Chartboost; }

    static void Reflect(engine::TypeBuilder<AdsOnMission>& t);
};

} // namespace game
