/*
 * Connects one ad network to the game: it loads an interstitial and a rewarded video, remembers
 * which are ready, and turns the network's reports into rewards or a pop-up. Awake registers the
 * listener and initializes the network; Start runs a loop that waits for that result and then
 * loads both ads. A load report sets a ready flag, the start of a show clears it, and the end of a
 * show schedules the next load. The name in rewardType travels from ShowRewardedAd to the closing
 * report, where it is paid once.
 */
#include "game/ads/Unity_MobileAds.h"

#include "engine/content/BuildSettings.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/SingleCopy.h"
#include "engine/random/Random.h"
#include "game/ads/UltimatePluginManager.h"

namespace game {

namespace {
constexpr float kFirstLoadDelay = 0.5f;
constexpr float kInitPoll = 0.5f;
// Bounds in seconds of the random wait before loading again, used after a finished show and after
// a query that found nothing ready.
constexpr float kReloadMin = 2.0f;
constexpr float kReloadMax = 5.0f;
const char* const kGameIdSetting = "unityAdsGameId";
using Kind = kits::SimulatedAdNetwork::AdKind;
} // namespace

void Unity_MobileAds::Reflect(engine::TypeBuilder<Unity_MobileAds>& t) {
    // The game id is not registered: it would be printed by name.
    t.Field("activateTestingADs", &Unity_MobileAds::activateTestingADs)
        .Field("Android_Interstitial", &Unity_MobileAds::Android_Interstitial)
        .Field("Android_Rewarded", &Unity_MobileAds::Android_Rewarded)
        .Field("interstitialPlacementId", &Unity_MobileAds::interstitialPlacementId)
        .Field("rewardedPlacementId", &Unity_MobileAds::rewardedPlacementId)
        .Field("interstitialAdReady", &Unity_MobileAds::interstitialAdReady)
        .Field("rewardedAdReady", &Unity_MobileAds::rewardedAdReady)
        .Field("rewardType", &Unity_MobileAds::rewardType)
        .Field("isInitialized", &Unity_MobileAds::isInitialized)
        .Field("network", &Unity_MobileAds::network)
        .StaticField("_Instance", _Instance)
        .StaticField("isCreated", isCreated)
        .Method("IsInterstitialLoaded", &Unity_MobileAds::IsInterstitialLoaded)
        .Method("IsRewardedVideoLoaded", &Unity_MobileAds::IsRewardedVideoLoaded)
        .Method("ShowInterstitial", &Unity_MobileAds::ShowInterstitial)
        .Method("ShowRewardedAd", &Unity_MobileAds::ShowRewardedAd)
        .Method("LoadInterstitialAd", &Unity_MobileAds::LoadInterstitialAd)
        .Method("LoadRewardedAd", &Unity_MobileAds::LoadRewardedAd)
        .Method("InterstitialAdReady", &Unity_MobileAds::InterstitialAdReady)
        .Method("SetInterstitialAdReady", &Unity_MobileAds::SetInterstitialAdReady)
        .Method("RewardedAdReady", &Unity_MobileAds::RewardedAdReady)
        .Method("SetRewardedAdReady", &Unity_MobileAds::SetRewardedAdReady);
}

Unity_MobileAds* Unity_MobileAds::Instance() { return engine::SingleCopy<Unity_MobileAds>::Find(_Instance); }

void Unity_MobileAds::Awake() {
    // A copy that is not kept must not register a listener or initialize the network a second
    // time.
    if (!engine::SingleCopy<Unity_MobileAds>::Keep(*this, _Instance, isCreated)) return;
    UnityAdsID_Android = engine::BuildSettings::Get(kGameIdSetting);
    // Loading, showing and the comparisons in the callbacks all use these two working ids, so they
    // have to be set before the listener is registered.
    interstitialPlacementId = Android_Interstitial;
    rewardedPlacementId = Android_Rewarded;
    try {
        kits::SimulatedAdNetwork* sdk = network.get();
        // Without a network isInitialized stays false, and the load and show methods then do
        // nothing.
        if (!sdk) return;
        // Each callback captures this handle and looks it up when called, so a report that arrives
        // after the component is gone is ignored.
        engine::Handle<Unity_MobileAds> self(this);
        kits::SimulatedAdNetwork::Listener l;
        l.onInitialized = [self](bool ok, AdError error, const std::string& message) {
            if (Unity_MobileAds* a = self.get()) ok ? a->OnInitializationComplete() : a->OnInitializationFailed(error, message);
        };
        l.onLoaded = [self](const std::string& id, Kind) { if (Unity_MobileAds* a = self.get()) a->OnUnityAdsAdLoaded(id); };
        l.onLoadFailed = [self](const std::string& id, Kind, AdError error, const std::string& message) {
            if (Unity_MobileAds* a = self.get()) a->OnUnityAdsFailedToLoad(id, error, message);
        };
        l.onShowFailed = [self](const std::string& id, Kind, AdError error, const std::string& message) {
            if (Unity_MobileAds* a = self.get()) a->OnUnityAdsShowFailure(id, error, message);
        };
        l.onShowStart = [self](const std::string& id, Kind) { if (Unity_MobileAds* a = self.get()) a->OnUnityAdsShowStart(id); };
        l.onClick = [self](const std::string& id, Kind) { if (Unity_MobileAds* a = self.get()) a->OnUnityAdsShowClick(id); };
        // Unity Ads reports the end of a show once the ad is closed: completed when it
        // ran to the end, skipped when closed early.
        l.onClosed = [self](const std::string& id, Kind, bool watched) {
            if (Unity_MobileAds* a = self.get())
                a->OnUnityAdsShowComplete(id, watched ? ShowCompletionState::COMPLETED : ShowCompletionState::SKIPPED);
        };
        // The listener goes in before Initialize, so a result reported during that call is not
        // lost.
        sdk->SetListener(std::move(l));
        sdk->Initialize(UnityAdsID_Android, std::string(), activateTestingADs);
    } catch (...) {
    }
}

void Unity_MobileAds::Start() {
    if (_Instance.get().get() != this) return;  // a copy that is going away
    // The first start: nothing runs yet, so there is nothing to stop.
    loading_ = StartCoroutine(LoadADOnInitComplete(kFirstLoadDelay));
}

// Waits for initialization, then for the given delay, then asks for both ads. If initialization
// completes 1.2 s after the start, the poll at 1.5 s sees it, and with the first delay of 0.5 s
// loading begins at about 2 s. While initialization has not succeeded the loop keeps polling. The
// waits use real time, so a paused game does not hold them up.
engine::Routine Unity_MobileAds::LoadADOnInitComplete(float delayOnLoad) {
    engine::Debug::Log("LoadADOnInitComplete");
    while (!isInitialized) co_await engine::WaitForSecondsRealtime(kInitPoll);
    co_await engine::WaitForSecondsRealtime(delayOnLoad);
    LoadInterstitialAd();
    LoadRewardedAd();
}

// Replaces whatever loading loop is running, so at most one is alive. A call during the wait
// starts the wait over with the new delay.
void Unity_MobileAds::RestartLoading(float delay) {
    try {
        StopAllCoroutines();
        loading_ = StartCoroutine(LoadADOnInitComplete(delay));
    } catch (...) {
    }
}

void Unity_MobileAds::LoadInterstitialAd() {
    engine::Debug::Log("Loading Ad: " + interstitialPlacementId);
    // An ad already loaded is not requested again. Interstitials are also not fetched for players
    // who removed ads; rewarded videos, which stay open to them, have no such check in
    // LoadRewardedAd.
    if (!isInitialized || UltimatePluginManager::AdsRemoved() || interstitialAdReady) return;
    try {
        // Load only places the request; interstitialAdReady changes later, when the network
        // reports the ad as loaded.
        if (kits::SimulatedAdNetwork* sdk = network.get()) sdk->Load(interstitialPlacementId, Kind::Interstitial);
    } catch (...) {
    }
}

void Unity_MobileAds::LoadRewardedAd() {
    engine::Debug::Log("Loading Ad: " + rewardedPlacementId);
    if (!isInitialized || rewardedAdReady) return;
    try {
        if (kits::SimulatedAdNetwork* sdk = network.get()) sdk->Load(rewardedPlacementId, Kind::Rewarded);
    } catch (...) {
    }
}

// A query with a side effect: when nothing is ready it restarts loading with a wait of 2 to 5 s,
// so a later request may succeed. The loop it starts asks for both kinds of ad.
bool Unity_MobileAds::IsInterstitialLoaded() {
    if (interstitialAdReady) return true;
    RestartLoading(engine::SideRandom::Range(kReloadMin, kReloadMax));
    return false;
}

// Works like IsInterstitialLoaded and restarts the same shared loop, so a "no" for either kind
// replaces a wait begun by the other.
bool Unity_MobileAds::IsRewardedVideoLoaded() {
    if (rewardedAdReady) return true;
    RestartLoading(engine::SideRandom::Range(kReloadMin, kReloadMax));
    return false;
}

// Does not look at interstitialAdReady; callers ask IsInterstitialLoaded first. AdsRemoved is
// checked again here, which also covers an ad loaded before the player removed ads.
void Unity_MobileAds::ShowInterstitial() {
    engine::Debug::Log("Showing Ad: " + interstitialPlacementId);
    if (!isInitialized || UltimatePluginManager::AdsRemoved()) return;
    try {
        if (kits::SimulatedAdNetwork* sdk = network.get()) sdk->Show(interstitialPlacementId, Kind::Interstitial);
    } catch (...) {
    }
}

void Unity_MobileAds::ShowRewardedAd(const std::string& reward) {
    engine::Debug::Log("Showing Ad: " + rewardedPlacementId);
    if (!isInitialized) return;
    // Stored before Show, because the closing report carries only the ad's id and the payout needs
    // this name.
    rewardType = reward;
    try {
        if (kits::SimulatedAdNetwork* sdk = network.get()) sdk->Show(rewardedPlacementId, Kind::Rewarded);
    } catch (...) {
    }
}

void Unity_MobileAds::OnInitializationComplete() {
    // The loading loop is polling this flag, so nothing needs to be started here.
    isInitialized = true;
    engine::Debug::Log("Unity Ads initialization complete.");
}

void Unity_MobileAds::OnInitializationFailed(AdError error, const std::string& message) {
    isInitialized = false;
    engine::Debug::Log(std::string("Unity Ads Initialization Failed: ") + kits::SimulatedAdNetwork::ErrorName(error) + " - " + message);
}

void Unity_MobileAds::OnUnityAdsAdLoaded(const std::string& adUnitId) {
    engine::Debug::Log("Ad Loaded: " + adUnitId);
    // The id decides which flag is set; a report for an id that matches neither changes nothing.
    if (adUnitId == rewardedPlacementId) rewardedAdReady = true;
    else if (adUnitId == interstitialPlacementId) interstitialAdReady = true;
}

// Only logs. The ready flag remains false, so the next query for this kind of ad schedules another
// load.
void Unity_MobileAds::OnUnityAdsFailedToLoad(const std::string& adUnitId, AdError error, const std::string& message) {
    engine::Debug::Log("Error loading Ad Unit: " + adUnitId + " - " + kits::SimulatedAdNetwork::ErrorName(error) + " - " + message);
}

void Unity_MobileAds::OnUnityAdsShowFailure(const std::string& adUnitId, AdError error, const std::string& message) {
    engine::Debug::Log("Error showing Ad Unit " + adUnitId + ": " + kits::SimulatedAdNetwork::ErrorName(error) + " - " + message);
}

void Unity_MobileAds::OnUnityAdsShowStart(const std::string& adUnitId) {
    engine::Debug::Log("OnUnityAdsShowStart Ad: " + adUnitId);
    // Cleared when the show starts, since a loaded ad serves for one show. Queries made while it
    // plays then answer "not ready".
    if (adUnitId == rewardedPlacementId) rewardedAdReady = false;
    else if (adUnitId == interstitialPlacementId) interstitialAdReady = false;
}

void Unity_MobileAds::OnUnityAdsShowClick(const std::string& adUnitId) {
    engine::Debug::Log("OnUnityAdsShowClick Ad: " + adUnitId);
}

// Settles a closed ad. For the rewarded video, rewardType works as a one-time ticket: watched to
// the end pays it, closed early opens the "not watched" pop-up, and both leave it empty. An
// interstitial goes straight to the reload.
void Unity_MobileAds::OnUnityAdsShowComplete(const std::string& adUnitId, ShowCompletionState state) {
    engine::Debug::Log("OnUnityAdsShowComplete");
    if (adUnitId == rewardedPlacementId) {
        // An empty name means that this show is already settled, so a repeated report pays
        // nothing.
        if (rewardType.empty()) {
            engine::Debug::Log("Deal MultiCallBack");
        } else if (state == ShowCompletionState::COMPLETED) {
            engine::Debug::Log("Unity Ads Rewarded Ad Completed");
            // Emptied before paying: a completion report that arrives while paying pays nothing.
            const std::string reward = std::move(rewardType);
            // A moved-from string is valid but its content is unspecified; clear makes sure that
            // it is empty.
            rewardType.clear();
            if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) ads->OnVideoComplete(reward);
        } else if (state == ShowCompletionState::SKIPPED) {
            if (UltimatePluginManager* ads = UltimatePluginManager::Instance())
                ads->OpenAdSkippedPopUp(UltimatePluginManager::kNotWatched);
            rewardType.clear();
        }
    }
    // Runs for both kinds of ad, paid or not. The loop requests each ad that is not ready, so the
    // one just used is replaced after 2 to 5 s.
    RestartLoading(engine::SideRandom::Range(kReloadMin, kReloadMax));
}

} // namespace game
