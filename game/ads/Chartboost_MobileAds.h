#pragma once
// The Chartboost adapter: starts the network once per process with the build's app
// id and signature, keeps an interstitial and a rewarded video cached at the default
// location (a not-ready answer asks for a new cache), shows them and turns rewarded
// reports into a reward (once per video) or the no-reward pop-up. The network is the
// simulated one of the ads kit, reached through `network`.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/ads/SimulatedAdNetwork.h"

namespace game {

class Chartboost_MobileAds : public engine::Component {
public:
    static constexpr const char* kDefaultLocation = "Default";
    using AdError = kits::SimulatedAdNetwork::AdError;

    // From the build settings ("chartboostAppId", "chartboostAppSignature"); never logged.
    std::string appID;
    std::string appSignature;
    std::string rewardType;
    bool isVideoCompletedBeforeDismissed = false;
    engine::Handle<kits::SimulatedAdNetwork> network;

    static inline engine::Static<engine::Handle<Chartboost_MobileAds>> _Instance{{}};
    static inline engine::Static<bool> isCreated{false};

    static Chartboost_MobileAds* Instance();

    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;

    bool HasChartboostInterstial();
    bool HasChartboostRewarded();
    void ShowChartboostInterstitial();
    void ShowChartboostRewarded(const std::string& reward);

    static void Reflect(engine::TypeBuilder<Chartboost_MobileAds>& t);

    // The network's events.
    void didInitialize(bool status);
    void didCloseInterstitial(const std::string& location);
    void didClickInterstitial(const std::string& location);
    void didCacheInterstitial(const std::string& location);
    void didDisplayInterstitial(const std::string& location);
    void didDismissRewardedVideo(const std::string& location);
    void didCloseRewardedVideo(const std::string& location);
    void didCompleteRewardedVideo(const std::string& location, int reward);

private:
    void Cache(kits::SimulatedAdNetwork::AdKind kind);
    bool paidThisVideo_ = false;
};

} // namespace game
