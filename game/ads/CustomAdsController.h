#pragma once
// The game's own full-screen cross-promotion ad: the orchestrator's last resort when
// no network has an interstitial ready. Every request makes a new copy of the ad
// template with a promoted app chosen by weight; nothing when "remove_ads" is "true".
#include <vector>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "game/ads/CustomAdsData.h"

namespace game {

class CustomAdsController : public engine::Component {
public:
    engine::TemplateRef adsDisplayPrefab;   // carries a CustomAdsURL on its root
    std::vector<CustomAdsData> adsData;
    int showCustomAdsIfNoAdsAvailable = 0;

    static inline engine::Static<engine::Handle<CustomAdsController>> _Instance{{}};
    static inline engine::Static<bool> isCreated{false};

    static CustomAdsController* Instance();

    void Awake() override;

    void ShowCustomBannerAdIfNoAds();
    void ShowAd();

    static void Reflect(engine::TypeBuilder<CustomAdsController>& t);
};

} // namespace game
