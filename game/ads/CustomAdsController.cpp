/*
 * Counts down requests for the game's own ad and, when the count runs out, puts a copy of the ad
 * template on screen. A request enters at ShowCustomBannerAdIfNoAds, which hands over to ShowAd; a
 * direct call of ShowAd leaves the count alone. The chosen entry's picture and link are written
 * into the CustomAdsURL found in the copy, which then handles opening and removal itself.
 */
#include "game/ads/CustomAdsController.h"

#include "engine/content/Resources.h"
#include "engine/content/TemplateCodec.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/SingleCopy.h"
#include "engine/random/Random.h"
#include "game/ads/CustomAdsURL.h"
#include "game/ads/UltimatePluginManager.h"

namespace game {

void CustomAdsController::Reflect(engine::TypeBuilder<CustomAdsController>& t) {
    t.Field("adsDisplayPrefab", &CustomAdsController::adsDisplayPrefab)
        .Field("adsData", &CustomAdsController::adsData)
        .Field("showCustomAdsIfNoAdsAvailable", &CustomAdsController::showCustomAdsIfNoAdsAvailable)
        .StaticField("_Instance", _Instance)
        .StaticField("isCreated", isCreated)
        .Method("ShowCustomBannerAdIfNoAds", &CustomAdsController::ShowCustomBannerAdIfNoAds)
        .Method("ShowAd", &CustomAdsController::ShowAd);
}

CustomAdsController* CustomAdsController::Instance() { return engine::SingleCopy<CustomAdsController>::Find(_Instance); }

void CustomAdsController::Awake() { engine::SingleCopy<CustomAdsController>::Keep(*this, _Instance, isCreated); }

void CustomAdsController::ShowCustomBannerAdIfNoAds() {
    // From 3, the third request shows an ad. The redraw below gives 0 or 1, which the next request
    // brings to -1 or 0, so that one shows too.
    showCustomAdsIfNoAdsAvailable -= 1;
    if (showCustomAdsIfNoAdsAvailable <= 0) {
        ShowAd();
        showCustomAdsIfNoAdsAvailable = engine::SideRandom::Range(0, 2);
    }
}

void CustomAdsController::ShowAd() {
    if (UltimatePluginManager::AdsRemoved()) return;
    const int chosen = CustomAdsData::Choose(adsData);
    // A chosen entry without a picture or web link ends the request; no second draw is made.
    if (chosen < 0 || !adsDisplayPrefab || !adsData[static_cast<size_t>(chosen)].IsShowable()) return;
    engine::GameObject* copy = engine::Instantiate(adsDisplayPrefab);
    if (!copy) return;
    if (auto* ad = copy->GetComponentInChildren<CustomAdsURL>()) {
        const CustomAdsData& entry = adsData[static_cast<size_t>(chosen)];
        ad->UpdateGraphicImage(entry.gameSourceImage);
        ad->url = entry.urlGameLink;
    }
}

} // namespace game
