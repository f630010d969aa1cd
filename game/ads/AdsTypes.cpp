/*
 * Enters the advertising components in the type registry, each under a name equal to its class
 * name. The registry is reached through Get, and RegisterGameTypes runs this list along with those
 * of the other subsystems.
 */
#include "game/GameTypes.h"

#include "engine/core/ComponentReflect.h"
#include "engine/registry/TypeRegistry.h"
#include "game/ads/Chartboost_MobileAds.h"
#include "game/ads/CustomAdsController.h"
#include "game/ads/CustomAdsURL.h"
#include "game/ads/CustomBannerAds.h"
#include "game/ads/UltimatePluginManager.h"
#include "game/ads/Unity_MobileAds.h"

namespace game {

// Component types of advertising: the orchestrator, the network adapters and cross-promotion.
void RegisterAdsTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Get();
    r.Register<UltimatePluginManager>("UltimatePluginManager");
    r.Register<Unity_MobileAds>("Unity_MobileAds");
    r.Register<Chartboost_MobileAds>("Chartboost_MobileAds");
    r.Register<CustomAdsController>("CustomAdsController");
    r.Register<CustomAdsURL>("CustomAdsURL");
    r.Register<CustomBannerAds>("CustomBannerAds");
}

} // namespace game
