/*
 * Keeps a banner picture and its button in step with a repeated weighted draw. Awake finds the two
 * elements and shows the first banner, OnEnable starts the loop that calls ShowAd again, and
 * ShowAd sets the sprite and the tap action from the same entry. DisableAds ends the loop and
 * hides the picture until ShowAd runs again.
 */
#include "game/ads/CustomBannerAds.h"

#include "engine/app/Application.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "game/ads/UltimatePluginManager.h"

namespace game {

void CustomBannerAds::Reflect(engine::TypeBuilder<CustomBannerAds>& t) {
    t.Field("selectedBannerAds", &CustomBannerAds::selectedBannerAds)
        .Field("picture", &CustomBannerAds::picture)
        .Field("button", &CustomBannerAds::button)
        .Field("shownIndex", &CustomBannerAds::shownIndex)
        .Method("ShowAd", &CustomBannerAds::ShowAd)
        .Method("DisableAds", &CustomBannerAds::DisableAds)
        .Method("OpenURL", &CustomBannerAds::OpenURL);
}

void CustomBannerAds::SetPictureShown(bool shown) {
    if (engine::Image* image = picture.get()) image->SetEnabled(shown);
}

void CustomBannerAds::Awake() {
    if (!picture) picture = gameObject().GetComponent<engine::Image>();
    if (!button) button = gameObject().GetComponent<engine::Button>();
    // Hidden first, so the picture stays off if ShowAd returns early.
    SetPictureShown(false);
    ShowAd();
}

void CustomBannerAds::OnEnable() {
    // Ends a loop left from an earlier enable; two loops would draw twice in each period.
    StopAllCoroutines();
    StartCoroutine(Rotate());
}

engine::Routine CustomBannerAds::Rotate() {
    for (;;) {
        // The wait comes before the draw because Awake has already shown a banner.
        co_await engine::WaitForSecondsRealtime(kRotateSeconds);
        ShowAd();
    }
}

void CustomBannerAds::ShowAd() {
    if (UltimatePluginManager::AdsRemoved()) return;
    const int chosen = CustomAdsData::Choose(selectedBannerAds);
    // Returning here keeps the banner already on show, with its listener and shownIndex unchanged.
    if (chosen < 0 || !selectedBannerAds[static_cast<size_t>(chosen)].IsShowable()) return;
    shownIndex = chosen;
    const CustomAdsData& entry = selectedBannerAds[static_cast<size_t>(chosen)];
    if (engine::Image* image = picture.get()) image->SetSprite(entry.gameSourceImage);
    if (engine::Button* b = button.get()) {
        // Without this, each draw would add one more listener and a single tap would open several
        // links.
        b->RemoveAllListeners();
        engine::Handle<CustomBannerAds> self(this);
        // The listener holds its own copy of the link, so later changes to the list do not affect
        // it.
        const std::string url = entry.urlGameLink;
        b->AddListener([self, url] { if (CustomBannerAds* banner = self.get()) banner->OpenURL(url); });
    }
    SetPictureShown(true);
}

void CustomBannerAds::DisableAds() {
    StopAllCoroutines();
    SetPictureShown(false);
}

void CustomBannerAds::OpenURL(const std::string& url) { engine::Application::OpenURL(url); }

} // namespace game
