/*
 * Drives one simulated ad network on behalf of a single kept component. Awake settles which copy
 * is kept and initializes the network; Start then installs the listener and asks for the first
 * ads. From there the work is event driven: a show call plays an ad that is ready, and the close
 * event requests the next one. For rewarded videos the show call, the completion event and the
 * dismissal event share two flags and the reward name, which decide between a payout and the
 * skipped pop-up.
 */
#include "game/ads/Chartboost_MobileAds.h"

#include "engine/content/BuildSettings.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/SingleCopy.h"
#include "game/ads/UltimatePluginManager.h"

namespace game {

namespace {
const char* const kAppIdSetting = "chartboostAppId";
const char* const kSignatureSetting = "chartboostAppSignature";
const char* const kBehavioral = "behavioral";
using Kind = kits::SimulatedAdNetwork::AdKind;
} // namespace

void Chartboost_MobileAds::Reflect(engine::TypeBuilder<Chartboost_MobileAds>& t) {
    // The app id and signature are not registered: they would be printed by name.
    t.Field("rewardType", &Chartboost_MobileAds::rewardType)
        .Field("isVideoCompletedBeforeDismissed", &Chartboost_MobileAds::isVideoCompletedBeforeDismissed)
        .Field("network", &Chartboost_MobileAds::network)
        .StaticField("_Instance", _Instance)
        .StaticField("isCreated", isCreated)
        .Method("HasChartboostInterstial", &Chartboost_MobileAds::HasChartboostInterstial)
        .Method("HasChartboostRewarded", &Chartboost_MobileAds::HasChartboostRewarded)
        .Method("ShowChartboostInterstitial", &Chartboost_MobileAds::ShowChartboostInterstitial)
        .Method("ShowChartboostRewarded", &Chartboost_MobileAds::ShowChartboostRewarded);
}

Chartboost_MobileAds* Chartboost_MobileAds::Instance() { return engine::SingleCopy<Chartboost_MobileAds>::Find(_Instance); }

void Chartboost_MobileAds::Awake() {
    // A copy that is not kept stops here, so it neither reads the settings nor initializes the
    // network a second time.
    if (!engine::SingleCopy<Chartboost_MobileAds>::Keep(*this, _Instance, isCreated)) return;
    appID = engine::BuildSettings::Get(kAppIdSetting);
    appSignature = engine::BuildSettings::Get(kSignatureSetting);
    // An exception from the network ends here, so a failing ad service cannot break the start of
    // the game object.
    try {
        if (kits::SimulatedAdNetwork* sdk = network.get()) {
            sdk->Initialize(appID, appSignature, false);
            sdk->SetConsent(kBehavioral);
        }
    } catch (...) {
    }
}

void Chartboost_MobileAds::Start() {
    if (_Instance.get().get() != this) return;  // a copy that is going away
    kits::SimulatedAdNetwork* sdk = network.get();
    if (!sdk) return;
    // The callbacks hold a handle instead of a raw pointer, since the network may report after
    // this component is gone; each one checks the handle before using it.
    engine::Handle<Chartboost_MobileAds> self(this);
    kits::SimulatedAdNetwork::Listener l;
    l.onInitialized = [self](bool ok, AdError, const std::string&) { if (auto* a = self.get()) a->didInitialize(ok); };
    l.onLoaded = [self](const std::string& location, Kind kind) {
        if (auto* a = self.get(); a && kind == Kind::Interstitial) a->didCacheInterstitial(location);
        // didCacheRewardedVideo: nothing to do.
    };
    // didFailToLoadInterstitial, didFailToLoadRewardedVideo: nothing to do; the next
    // readiness question asks for a new cache.
    l.onShowStart = [self](const std::string& location, Kind kind) {
        if (auto* a = self.get(); a && kind == Kind::Interstitial) a->didDisplayInterstitial(location);
    };
    l.onClick = [self](const std::string& location, Kind kind) {
        if (auto* a = self.get(); a && kind == Kind::Interstitial) a->didClickInterstitial(location);
    };
    l.onCompleted = [self](const std::string& location, Kind kind) {
        // The 0 is a placeholder amount that the handler ignores; what gets paid is decided by
        // rewardType.
        if (auto* a = self.get(); a && kind == Kind::Rewarded) a->didCompleteRewardedVideo(location, 0);
    };
    // Closing an ad screen is reported as its dismissal followed by its close.
    l.onClosed = [self](const std::string& location, Kind kind, bool) {
        if (kind == Kind::Rewarded) {
            // The handle is asked again for the second call, because the dismissal can open a
            // pop-up and the component might not outlive it.
            if (auto* a = self.get()) a->didDismissRewardedVideo(location);
            if (auto* a = self.get()) a->didCloseRewardedVideo(location);
        } else if (auto* a = self.get()) {
            a->didCloseInterstitial(location);  // didDismissInterstitial: nothing to do
        }
    };
    // The listener goes in before the first requests so that their load events are heard.
    sdk->SetListener(std::move(l));
    Cache(Kind::Interstitial);
    Cache(Kind::Rewarded);
}

void Chartboost_MobileAds::OnApplicationQuit() {
    // Only the kept copy may clear the listener; another copy quitting would otherwise silence the
    // one in use.
    if (_Instance.get().get() != this) return;
    if (kits::SimulatedAdNetwork* sdk = network.get()) sdk->ClearListener();
}

void Chartboost_MobileAds::Cache(Kind kind) {
    try {
        if (kits::SimulatedAdNetwork* sdk = network.get()) sdk->Load(kDefaultLocation, kind);
    } catch (...) {
    }
}

// Asking has a side effect: a no also requests a new ad, so a later call can succeed. A missing
// network answers no.
bool Chartboost_MobileAds::HasChartboostInterstial() {
    kits::SimulatedAdNetwork* sdk = network.get();
    if (sdk && sdk->IsReady(kDefaultLocation, Kind::Interstitial)) return true;
    Cache(Kind::Interstitial);
    return false;
}

bool Chartboost_MobileAds::HasChartboostRewarded() {
    kits::SimulatedAdNetwork* sdk = network.get();
    if (sdk && sdk->IsReady(kDefaultLocation, Kind::Rewarded)) return true;
    Cache(Kind::Rewarded);
    return false;
}

void Chartboost_MobileAds::ShowChartboostInterstitial() {
    // Players who removed ads see no interstitials. The rewarded path has no such check, as those
    // videos are asked for by the player in return for a reward.
    if (UltimatePluginManager::AdsRemoved()) return;
    try {
        if (HasChartboostInterstial()) {
            if (kits::SimulatedAdNetwork* sdk = network.get()) sdk->Show(kDefaultLocation, Kind::Interstitial);
        } else {
            Cache(Kind::Interstitial);
        }
    } catch (...) {
    }
}

void Chartboost_MobileAds::ShowChartboostRewarded(const std::string& reward) {
    // Both flags are cleared before the show, since its events may arrive at once and must not
    // find the previous video's state.
    isVideoCompletedBeforeDismissed = false;
    paidThisVideo_ = false;
    try {
        if (HasChartboostRewarded()) {
            // Stored before Show because the completion handler reads it to know what to pay. When
            // no video is ready the earlier name stays.
            rewardType = reward;
            if (kits::SimulatedAdNetwork* sdk = network.get()) sdk->Show(kDefaultLocation, Kind::Rewarded);
        } else {
            Cache(Kind::Rewarded);
        }
    } catch (...) {
    }
}

void Chartboost_MobileAds::didInitialize(bool status) {
    engine::Debug::Log(std::string("didInitialize: ") + (status ? "True" : "False"));
}

void Chartboost_MobileAds::didCloseInterstitial(const std::string&) { Cache(Kind::Interstitial); }

void Chartboost_MobileAds::didClickInterstitial(const std::string& location) {
    engine::Debug::Log("didClickInterstitial: " + location);
}

void Chartboost_MobileAds::didCacheInterstitial(const std::string& location) {
    engine::Debug::Log("didCacheInterstitial: " + location);
}

void Chartboost_MobileAds::didDisplayInterstitial(const std::string& location) {
    engine::Debug::Log("didDisplayInterstitial: " + location);
}

// Relies on completion being reported before dismissal. Completed then closed: the flag is true
// and no pop-up opens. Closed without completion: the flag is still false from the show call, so
// the player is told the video was not watched.
void Chartboost_MobileAds::didDismissRewardedVideo(const std::string&) {
    if (isVideoCompletedBeforeDismissed) return;
    if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) ads->OpenAdSkippedPopUp(UltimatePluginManager::kNotWatched);
}

void Chartboost_MobileAds::didCloseRewardedVideo(const std::string&) { Cache(Kind::Rewarded); }

void Chartboost_MobileAds::didCompleteRewardedVideo(const std::string&, int) {
    isVideoCompletedBeforeDismissed = true;
    // One payment per video shown: a network that reports the end twice pays once.
    if (paidThisVideo_) return;
    // Set before the payout call, so a repeated report arriving during that call already finds the
    // video paid.
    paidThisVideo_ = true;
    if (UltimatePluginManager* ads = UltimatePluginManager::Instance()) ads->OnVideoComplete(rewardType);
}

} // namespace game
