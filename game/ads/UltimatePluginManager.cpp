/*
 * Decides which advertisement a screen gets and pays for watched videos. An interstitial request
 * passes the AdsRemoved gate, asks the networks in some order whether they are ready and shows the
 * first that is; mission and random placements fall back to CrossPromotion, while loading and menu
 * placements show nothing. A rewarded request starts a video through StartRewarded, and the payout
 * comes back later through OnVideoComplete with the same reward name. The loading counter and the
 * isSelectedAdShown mark are static, while the menu cool-down flag belongs to the object.
 */
#include "game/ads/UltimatePluginManager.h"

#include <algorithm>

#include "engine/app/Analytics.h"
#include "engine/app/TraceLog.h"
#include "engine/content/Resources.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SingleCopy.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/random/Random.h"
#include "engine/registry/MethodArg.h"
#include "engine/registry/TypeInfo.h"
#include "engine/registry/TypeRegistry.h"
#include "game/ads/Chartboost_MobileAds.h"
#include "game/ads/CustomAdsController.h"
#include "game/ads/Unity_MobileAds.h"
#include "game/economy/StoreManager.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/hud/BaseUI.h"
#include "game/hud/InGameUIController.h"
#include "game/menu/GenericPopUp.h"
#include "game/menu/PopUpHooks.h"
#include "game/shell/PrefKeys.h"

namespace game {

namespace {
// The main menu controller belongs to the menu screens; it is reached by its
// registered type name and its operations by name, so the orchestrator runs in any
// build of the game, with or without a menu.
const char* const kMainMenuType = "MainUIController";

// Returns the first component of the named type on an active object that is not being destroyed.
// Null means that the type is not registered in this build or that no such object exists now.
engine::Component* FindByTypeName(const char* name) {
    const engine::TypeInfo* type = engine::TypeRegistry::Get().Find(name);
    if (!type) return nullptr;
    engine::Component* found = nullptr;
    engine::Engine::Current().ForEachObject([&](engine::GameObject& o) {
        // The walk has no early exit, so once something is found the remaining objects are passed
        // over here.
        if (found || !o.activeInHierarchy() || o.IsDestroying()) return;
        found = o.GetComponent(*type);
    });
    return found;
}

// A null target or an unregistered method name is ignored, so a caller can pass the result of a
// failed lookup straight in. The method is invoked with an empty argument.
void CallByName(engine::Component* target, const char* method) {
    if (!target) return;
    if (const engine::MethodInfo* m = target->type().FindMethod(method)) m->Invoke(*target, engine::MethodArg{});
}

// Analytics never stop play: anything the sink raises is dropped.
void Send(std::string_view name, const nlohmann::ordered_json& params) {
    try {
        engine::Analytics::CustomEvent(name, params);
    } catch (...) {
    }
}

// Runs a call and drops whatever it throws. Results leave through captured variables, which keep
// the value they had when the throw happened; callers therefore start them at the "no" answer.
template <class F>
void Guarded(F&& call) {
    try {
        call();
    } catch (...) {
    }
}

// False when the network object is absent, has no ad or throws. Asking is not free of effects: a
// "no" from IsInterstitialLoaded also schedules a new load.
bool UnityInterstitialReady() {
    Unity_MobileAds* unity = Unity_MobileAds::Instance();
    bool ready = false;
    Guarded([&] { ready = unity && unity->IsInterstitialLoaded(); });
    return ready;
}

bool ChartboostInterstitialReady() {
    Chartboost_MobileAds* cb = Chartboost_MobileAds::Instance();
    bool ready = false;
    Guarded([&] { ready = cb && cb->HasChartboostInterstial(); });
    return ready;
}

void ShowUnityInterstitial() {
    Guarded([] { if (Unity_MobileAds* unity = Unity_MobileAds::Instance()) unity->ShowInterstitial(); });
}

void ShowChartboostInterstitial() {
    Guarded([] { if (Chartboost_MobileAds* cb = Chartboost_MobileAds::Instance()) cb->ShowChartboostInterstitial(); });
}

// Tries Unity Ads' rewarded video, then Chartboost's (or the other way round).
bool StartRewarded(const std::string& reward, bool chartboostFirst) {
    Unity_MobileAds* unity = Unity_MobileAds::Instance();
    Chartboost_MobileAds* cb = Chartboost_MobileAds::Instance();
    auto tryUnity = [&] {
        bool started = false;
        Guarded([&] {
            if (unity && unity->IsRewardedVideoLoaded()) {
                unity->ShowRewardedAd(reward);
                started = true;
            }
        });
        return started;
    };
    auto tryChartboost = [&] {
        bool started = false;
        Guarded([&] {
            if (cb && cb->HasChartboostRewarded()) {
                cb->ShowChartboostRewarded(reward);
                started = true;
            }
        });
        return started;
    };
    // The short circuit of || keeps the second network untouched when the first has started, so
    // one request cannot play two videos.
    return chartboostFirst ? (tryChartboost() || tryUnity()) : (tryUnity() || tryChartboost());
}
} // namespace

void UltimatePluginManager::Reflect(engine::TypeBuilder<UltimatePluginManager>& t) {
    using U = UltimatePluginManager;
    // The static_casts pick the one-argument overload of each analytics wrapper; the bare member
    // name would be ambiguous. The longer overloads are not registered.
    t.Field("adsOnMissions", &U::adsOnMissions)
        .Field("genericPopUpWithCanvas", &U::genericPopUpWithCanvas)
        .Field("ref_MainUIController", &U::ref_MainUIController)
        .Field("disableSomeAds", &U::disableSomeAds)
        .StaticField("_Instance", _Instance)
        .StaticField("isCreated", isCreated)
        .StaticField("loadingAdCounter", loadingAdCounter)
        .StaticField("isSelectedAdShown", isSelectedAdShown)
        .Method("LevelLoadingAd", &U::LevelLoadingAd)
        .Method("ShowMissionCompleteAd", &U::ShowMissionCompleteAd)
        .Method("ShowMissionFailedAd", &U::ShowMissionFailedAd)
        .Method("ShowRadomAdFromAll", &U::ShowRadomAdFromAll)
        .Method("ShowAds_Chartboost_Facebook_Unity", &U::ShowAds_Chartboost_Facebook_Unity)
        .Method("ShowAds_Facebook_Unity_Chartboost", &U::ShowAds_Facebook_Unity_Chartboost)
        .Method("ShowAds_AdMob_Unity_Chartboost_Facebook", &U::ShowAds_AdMob_Unity_Chartboost_Facebook)
        .Method("ShowAds_Unity_Chartboost_Facebook", &U::ShowAds_Unity_Chartboost_Facebook)
        .Method("ShowPauseMenuAd", &U::ShowPauseMenuAd)
        .Method("ShowSettingMenuAd", &U::ShowSettingMenuAd)
        .Method("isAnyRewardedVideoAvailable", &U::isAnyRewardedVideoAvailable)
        .Method("OnVideoComplete", &U::OnVideoComplete)
        .Method("OpenAdSkippedPopUp", &U::OpenAdSkippedPopUp)
        .Method("UnityAnalyticsScreenVisit", &U::UnityAnalyticsScreenVisit)
        .Method("UnityAnalytics_LevelStart", static_cast<void (U::*)(int)>(&U::UnityAnalytics_LevelStart))
        .Method("UnityAnalytics_LevelComplete", static_cast<void (U::*)(int)>(&U::UnityAnalytics_LevelComplete))
        .Method("UnityAnalytics_LevelFailed", static_cast<void (U::*)(int)>(&U::UnityAnalytics_LevelFailed))
        .Method("UnityAnalytics_CustomEvent", static_cast<void (U::*)(const std::string&)>(&U::UnityAnalytics_CustomEvent))
        .Method("CallToDisableInvokeFun", &U::CallToDisableInvokeFun)
        .Method("DisableAdsForWhile", &U::DisableAdsForWhile);
}

UltimatePluginManager* UltimatePluginManager::Instance() { return engine::SingleCopy<UltimatePluginManager>::Find(_Instance); }

void UltimatePluginManager::Awake() {
    // An object that is not kept stops here, so it does not replace the hook installed by the kept
    // one.
    if (!engine::SingleCopy<UltimatePluginManager>::Keep(*this, _Instance, isCreated)) return;
    // The generic pop-up's "WatchVideo" and the HUD's grenade offer ask through here.
    engine::Handle<UltimatePluginManager> self(this);
    // The hook captures a handle instead of this, so a call after the manager is gone answers
    // false. A true answer means that a video has been started, not merely that one is available.
    PopUpHooks::InstallRewardedVideo(this, [self](const std::string& reward) {
        UltimatePluginManager* ads = self.get();
        return ads && ads->isAnyRewardedVideoAvailable(reward);
    });
}

// The stored text must equal the value exactly; a missing or different value leaves ads on. Read
// from the preferences at each call, so a change takes effect at the next request.
bool UltimatePluginManager::AdsRemoved() {
    return engine::PlayerPrefs::GetString(PrefKeys::RemoveAds) == PrefKeys::Values::True;
}

// Only passes the request on; the controller has its own countdown and its own AdsRemoved check.
void UltimatePluginManager::CrossPromotion() {
    Guarded([] { if (CustomAdsController* custom = CustomAdsController::Instance()) custom->ShowCustomBannerAdIfNoAds(); });
}

void UltimatePluginManager::LevelLoadingAd() {
    if (AdsRemoved()) return;
    // The counter starts at 2, so the first loading screen already qualifies. After an ad it goes
    // back to 0: the next loading screen makes 1 and shows nothing, the one after makes 2 and may
    // show again.
    loadingAdCounter = loadingAdCounter + 1;
    // When no ad is ready the counter is not reset, so every further loading screen tries again
    // until one is shown. Below 2 the network is not even asked.
    if (loadingAdCounter >= 2 && ChartboostInterstitialReady()) {
        loadingAdCounter = 0;
        ShowChartboostInterstitial();
    }
}

void UltimatePluginManager::ShowMissionCompleteAd(int levelNo) {
    if (AdsRemoved()) return;
    AdsOnMissionStatus(adsOnMissions.missionCompleteAds, levelNo);
}

void UltimatePluginManager::ShowMissionFailedAd(int levelNo) {
    if (AdsRemoved()) return;
    AdsOnMissionStatus(adsOnMissions.missionFailedAds, levelNo);
}

// Follows the plan for one level: the entry's ad types are tried in list order and the first ready
// network wins. Both mission placements come here after their AdsRemoved check, differing only in
// the list they pass.
void UltimatePluginManager::AdsOnMissionStatus(const std::vector<AdsOnMission::MissionAds>& missionAds, int levelNo) {
    isSelectedAdShown = false;
    // Levels past the end of the plan get the random order: with 10 entries, level 9 uses the last
    // one and level 10 lands here. So does level 0 when the list is empty.
    if (levelNo >= static_cast<int>(missionAds.size())) {
        isSelectedAdShown = true;
        ShowRadomAdFromAll();
        return;
    }
    // A copy: a network's answer may reach back into this object.
    const AdsOnMission::MissionAds entry = missionAds[static_cast<size_t>(std::max(levelNo, 0))];
    // Types other than these two are skipped. Each break matters: without it a later type in the
    // same entry could put a second ad over the first.
    for (int type : entry.adTypes) {
        if (type == AdsOnMission::UnityAds && UnityInterstitialReady()) {
            isSelectedAdShown = true;
            ShowUnityInterstitial();
            break;
        }
        if (type == AdsOnMission::Chartboost && ChartboostInterstitialReady()) {
            isSelectedAdShown = true;
            ShowChartboostInterstitial();
            break;
        }
    }
    // Reached with the mark still false when the entry lists nothing or none of its networks is
    // ready.
    if (!isSelectedAdShown) {
        isSelectedAdShown = true;
        CrossPromotion();
    }
}

void UltimatePluginManager::ShowRadomAdFromAll() {
    if (AdsRemoved()) return;
    // The draw gives 0 to 99. Values 0 to 20, 21 of 100, ask Chartboost first; the other 79 go to
    // three methods that share UnityThenChartboost, so they all ask Unity Ads first.
    const int r = engine::SideRandom::Range(0, 100);
    if (r <= 20) ShowAds_Chartboost_Facebook_Unity();
    else if (r <= 39) ShowAds_Facebook_Unity_Chartboost();
    else if (r <= 59) ShowAds_AdMob_Unity_Chartboost_Facebook();
    else ShowAds_Unity_Chartboost_Facebook();
}

void UltimatePluginManager::ShowAds_Chartboost_Facebook_Unity() {
    if (AdsRemoved()) return;
    // The else chain lets at most one ad through, and the second network is asked only after the
    // first has said no.
    if (ChartboostInterstitialReady()) ShowChartboostInterstitial();
    else if (UnityInterstitialReady()) ShowUnityInterstitial();
    else CrossPromotion();
}

// Repeats the AdsRemoved check because the public and registered placements can be called without
// passing through ShowRadomAdFromAll.
void UltimatePluginManager::UnityThenChartboost() {
    if (AdsRemoved()) return;
    if (UnityInterstitialReady()) ShowUnityInterstitial();
    else if (ChartboostInterstitialReady()) ShowChartboostInterstitial();
    else CrossPromotion();
}

void UltimatePluginManager::ShowAds_Facebook_Unity_Chartboost() { UnityThenChartboost(); }
void UltimatePluginManager::ShowAds_AdMob_Unity_Chartboost_Facebook() { UnityThenChartboost(); }
void UltimatePluginManager::ShowAds_Unity_Chartboost_Facebook() { UnityThenChartboost(); }

void UltimatePluginManager::ShowPauseMenuAd() { ShowMenuAd(); }
void UltimatePluginManager::ShowSettingMenuAd() { ShowMenuAd(); }

// Pause and settings share this method and so one cool-down: an ad on either silences both. When
// neither network is ready no cool-down starts, and the next menu visit may try at once.
void UltimatePluginManager::ShowMenuAd() {
    if (AdsRemoved() || disableSomeAds) return;
    if (UnityInterstitialReady()) {
        // Set before showing, so a menu call made while the ad opens already finds the flag up.
        CallToDisableInvokeFun(kMenuAdCoolDown);
        ShowUnityInterstitial();
    } else if (ChartboostInterstitialReady()) {
        CallToDisableInvokeFun(kMenuAdCoolDown);
        ShowChartboostInterstitial();
    }
}

// Raises the flag and leaves lowering it to the delayed DisableAdsForWhile. The method is named by
// string, so the name here, in CancelInvoke and in Reflect must stay alike.
void UltimatePluginManager::CallToDisableInvokeFun(float delayT) {
    disableSomeAds = true;
    // Drops a timer still pending from an earlier call; otherwise it would fire first and cut the
    // new cool-down short.
    CancelInvoke("DisableAdsForWhile");
    Invoke("DisableAdsForWhile", delayT);
}

// Lowers the flag, whatever the name suggests: from here on menu ads are allowed again.
void UltimatePluginManager::DisableAdsForWhile() { disableSomeAds = false; }

// Despite its name this starts the video when one is ready, so do not call it just to enable a
// button. There is no AdsRemoved check: players who removed ads can still watch for a reward.
bool UltimatePluginManager::isAnyRewardedVideoAvailable(const std::string& reward) {
    // The draw gives 0 to 3, so Chartboost is asked first in one case of four.
    const int r = engine::SideRandom::Range(0, 4);
    return StartRewarded(reward, r == 0);
}

// Pays the reward named when the video was requested. Matching is by exact text, and an unknown
// name pays nothing and writes no trace. A new reward needs a branch here and the same string at
// the place that asks for the video.
void UltimatePluginManager::OnVideoComplete(const std::string& RewardType) {
    // The handle is looked up again when it is empty, as on first use or after the menu object has
    // gone. It may stay null, for example during a mission, and CallByName accepts that.
    if (!ref_MainUIController) ref_MainUIController = FindByTypeName(kMainMenuType);
    engine::Component* menu = ref_MainUIController.get();
    auto trace = [&](int amount) {
        engine::TraceLog::Event("ad_reward", {{"reward", RewardType}, {"amount", amount}});
    };
    // Paid first; the feedback screen is looked up afterwards and skipped when absent.
    if (RewardType == "MediKit") {
        if (StoreManager* store = StoreManager::Instance()) store->GiveMediKit(1);
        trace(1);
        if (BaseUI* panel = engine::FindObjectOfType<BaseUI>()) panel->ShowRewardSecuessPopUp();
    } else if (RewardType == "FreeCash") {
        if (StoreManager* store = StoreManager::Instance()) store->addCoins(500);
        trace(500);
        CallByName(menu, "ShowRewardSecuessPopUp");
    } else if (RewardType == "FreeCash200") {
        // Pays 500 like "FreeCash", in line with the text of the pop-up below; change the amount,
        // the trace and that text together. The coin label is refreshed before the pop-up opens.
        if (StoreManager* store = StoreManager::Instance()) store->addCoins(500);
        trace(500);
        CallByName(menu, "updateTotalCoinsText");
        GenericPopUpPopUp("REWARDED VIDEO COMPLETE", "CONGRATULATIONS YOU HAVE BEEN REWARDED WITH 500 CASH");
    } else if (RewardType == "Grenade") {
        if (WeaponsStoreController* weapons = WeaponsStoreController::Instance()) weapons->GiveGrenade(3);
        trace(3);
        if (InGameUIController* hud = engine::FindObjectOfType<InGameUIController>()) hud->OpenVideoSuccessful();
    } else if (RewardType == "WatchVideoForGranades") {
        if (WeaponsStoreController* weapons = WeaponsStoreController::Instance()) weapons->GiveGrenade(3);
        trace(3);
        if (BaseUI* panel = engine::FindObjectOfType<BaseUI>()) panel->ShowRewardSecuessPopUp();
    }
}

// Puts a fresh copy of the pop-up template on screen and fills in its texts. Without a template,
// or when no copy could be made, it returns before writing the trace event.
void UltimatePluginManager::OpenPopUp(const std::string& title, const std::string& msg, const std::string& button) {
    if (!genericPopUpWithCanvas) return;
    engine::GameObject* copy = engine::Instantiate(genericPopUpWithCanvas);
    if (!copy) return;
    if (auto* popUp = copy->GetComponentInChildren<GenericPopUp>()) popUp->SetPopUp(title, msg, button, "OK", false);
    engine::TraceLog::Event("ad_popup", {{"title", title}, {"message", msg}});
}

void UltimatePluginManager::GenericPopUpPopUp(const std::string& title, const std::string& msg) { OpenPopUp(title, msg, "OK"); }
void UltimatePluginManager::OpenAdSkippedPopUp(const std::string& msg) { OpenPopUp("NO REWARD", msg, "CLOSE"); }

void UltimatePluginManager::UnityAnalyticsScreenVisit(const std::string& screen) { Send("screen_visit", {{"screen_name", screen}}); }
void UltimatePluginManager::UnityAnalytics_LevelStart(int levelNo) { Send("level_start", {{"level_index", levelNo}}); }
void UltimatePluginManager::UnityAnalytics_LevelStart(const std::string& missinName, int levelNo) {
    Send("level_start", {{"level_name", missinName}, {"level_index", levelNo}});
}
void UltimatePluginManager::UnityAnalytics_LevelComplete(int levelNo) { Send("level_complete", {{"level_index", levelNo}}); }
void UltimatePluginManager::UnityAnalytics_LevelComplete(const std::string& mission, int levelNo) {
    Send("level_complete", {{"level_name", mission}, {"level_index", levelNo}});
}
void UltimatePluginManager::UnityAnalytics_LevelFailed(int levelNo) { Send("level_fail", {{"level_index", levelNo}}); }
void UltimatePluginManager::UnityAnalytics_LevelFailed(const std::string& mission, int levelNo) {
    Send("level_fail", {{"level_name", mission}, {"level_index", levelNo}});
}
// The type becomes the key and the action its value: type "button" with action "play" is sent as
// {"button": "play"}.
void UltimatePluginManager::UnityAnalytics_CustomEvent(const std::string& eventName, const std::string& eventType,
                                                       const std::string& eventAction) {
    Send(eventName, {{eventType, eventAction}});
}
void UltimatePluginManager::UnityAnalytics_CustomEvent(const std::string& eventName) {
    // Sends an empty object, so the event has the same JSON kind as those with parameters.
    Send(eventName, nlohmann::ordered_json::object());
}

} // namespace game
