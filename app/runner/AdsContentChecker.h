#pragma once
// The validate checks of advertising content, on the files as written (so every
// problem names its file and JSON path):
//  - every ad plan entry (UltimatePluginManager adsOnMissions) names known networks
//    (0 UnityAds, 1 GoogleAdMob, 2 Facebook, 3 Chartboost);
//  - every promoted app (CustomAdsController adsData, CustomBannerAds
//    selectedBannerAds) has a picture and an http or https store link, and each list
//    has a weight above 0 somewhere;
//  - the build settings carry the network ids the adapters in the content need.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class ContentLibrary;
}

namespace app {

class AdsContentChecker {
public:
    using Sink = std::function<void(const std::string& message)>;

    static void Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                      const std::vector<std::string>& resources, const Sink& error);
};

} // namespace app
