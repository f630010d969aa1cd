#pragma once
// The Unity Ads adapter: initialises the network once per process with the build's
// game id, keeps one interstitial and one rewarded video loaded, answers readiness
// (a not-ready answer restarts loading after 2-5 s of real time), shows ads and turns
// a rewarded video's completion into a reward or the no-reward pop-up. The network is
// the simulated one of the ads kit, reached through `network`.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Routine.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "kits/ads/SimulatedAdNetwork.h"

namespace game {

class Unity_MobileAds : public engine::Component {
public:
    enum class ShowCompletionState { SKIPPED = 0, COMPLETED = 1, UNKNOWN = 2 };
    using AdError = kits::SimulatedAdNetwork::AdError;

    bool activateTestingADs = false;
    // The game id comes from the build settings ("unityAdsGameId") and is never logged.
    std::string UnityAdsID_Android;
    std::string Android_Interstitial = "Android_Interstitial";
    std::string Android_Rewarded = "Android_Rewarded";
    std::string interstitialPlacementId;
    std::string rewardedPlacementId;
    bool interstitialAdReady = false;
    bool rewardedAdReady = false;
    std::string rewardType;
    bool isInitialized = false;
    engine::Handle<kits::SimulatedAdNetwork> network;

    static inline engine::Static<engine::Handle<Unity_MobileAds>> _Instance{{}};
    static inline engine::Static<bool> isCreated{false};

    static Unity_MobileAds* Instance();

    bool InterstitialAdReady() const { return interstitialAdReady; }
    void SetInterstitialAdReady(bool v) { interstitialAdReady = v; }
    bool RewardedAdReady() const { return rewardedAdReady; }
    void SetRewardedAdReady(bool v) { rewardedAdReady = v; }

    void Awake() override;
    void Start() override;

    bool IsInterstitialLoaded();
    bool IsRewardedVideoLoaded();
    void ShowInterstitial();
    void ShowRewardedAd(const std::string& reward);
    void LoadInterstitialAd();
    void LoadRewardedAd();

    // The network's listener calls.
    void OnInitializationComplete();
    void OnInitializationFailed(AdError error, const std::string& message);
    void OnUnityAdsAdLoaded(const std::string& adUnitId);
    void OnUnityAdsFailedToLoad(const std::string& adUnitId, AdError error, const std::string& message);
    void OnUnityAdsShowFailure(const std::string& adUnitId, AdError error, const std::string& message);
    void OnUnityAdsShowStart(const std::string& adUnitId);
    void OnUnityAdsShowClick(const std::string& adUnitId);
    void OnUnityAdsShowComplete(const std::string& adUnitId, ShowCompletionState state);

    // Whether a loading routine runs (tests look).
    bool IsLoading() const { return loading_.IsRunning(); }

    static void Reflect(engine::TypeBuilder<Unity_MobileAds>& t);

private:
    engine::Routine LoadADOnInitComplete(float delayOnLoad);
    void RestartLoading(float delay);
    engine::Coroutine loading_;
};

} // namespace game
