#pragma once
// The one process-wide object through which every screen asks for advertising: the
// interstitial placements (level loading, mission complete/failed plans, pause and
// quit menus with a shared 15 s cool-down in game time, the random network order),
// rewarded videos and their payout, the two reward pop-ups and the analytics
// wrappers. Interstitial placements do nothing when "remove_ads" is exactly "true";
// rewarded videos have no such gate. Calls into the networks and analytics are
// guarded: anything they raise is dropped and play goes on.
#include <string>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "game/ads/AdsOnMission.h"

namespace game {

class UltimatePluginManager : public engine::Component {
public:
    static constexpr const char* kNotWatched = "YOU DID NOT WATCH THE WHOLE VIDEO";
    static constexpr float kMenuAdCoolDown = 15.0f;

    AdsOnMission adsOnMissions;
    engine::TemplateRef genericPopUpWithCanvas;
    // The main menu controller, found by its registered type name once a menu exists.
    engine::Handle<engine::Component> ref_MainUIController;
    bool disableSomeAds = false;

    static inline engine::Static<engine::Handle<UltimatePluginManager>> _Instance{{}};
    static inline engine::Static<bool> isCreated{false};
    static inline engine::Static<int> loadingAdCounter{2};
    static inline engine::Static<bool> isSelectedAdShown{false};

    static UltimatePluginManager* Instance();

    void Awake() override;

    // Interstitial placements.
    void LevelLoadingAd();
    void ShowMissionCompleteAd(int levelNo);
    void ShowMissionFailedAd(int levelNo);
    void ShowRadomAdFromAll();
    void ShowAds_Chartboost_Facebook_Unity();
    void ShowAds_Facebook_Unity_Chartboost();
    void ShowPauseMenuAd();
    void ShowSettingMenuAd();

    // Rewarded videos.
    bool isAnyRewardedVideoAvailable(const std::string& reward);
    void OnVideoComplete(const std::string& RewardType);

    // Pop-ups over any scene.
    void OpenAdSkippedPopUp(const std::string& msg);
    void GenericPopUpPopUp(const std::string& title, const std::string& msg);

    // Analytics wrappers.
    void UnityAnalyticsScreenVisit(const std::string& screen);
    void UnityAnalytics_LevelStart(int levelNo);
    void UnityAnalytics_LevelStart(const std::string& missinName, int levelNo);
    void UnityAnalytics_LevelComplete(int levelNo);
    void UnityAnalytics_LevelComplete(const std::string& mission, int levelNo);
    void UnityAnalytics_LevelFailed(int levelNo);
    void UnityAnalytics_LevelFailed(const std::string& mission, int levelNo);
    void UnityAnalytics_CustomEvent(const std::string& eventName, const std::string& eventType, const std::string& eventAction);
    void UnityAnalytics_CustomEvent(const std::string& eventName);

    // The delayed call that ends the menu-ad cool-down.
    void DisableAdsForWhile();

    static bool AdsRemoved();

    static void Reflect(engine::TypeBuilder<UltimatePluginManager>& t);

private:
    void ShowAds_AdMob_Unity_Chartboost_Facebook();
    void ShowAds_Unity_Chartboost_Facebook();
    void AdsOnMissionStatus(const std::vector<AdsOnMission::MissionAds>& missionAds, int levelNo);
    void CallToDisableInvokeFun(float delayT);
    // Unity Ads first, then Chartboost; the cross-promotion ad when neither is ready.
    void UnityThenChartboost();
    void ShowMenuAd();
    void CrossPromotion();
    void OpenPopUp(const std::string& title, const std::string& msg, const std::string& button);
};

} // namespace game
