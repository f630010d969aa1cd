#pragma once
// A clickable banner on a menu screen (a picture with a button): shows a promoted
// app chosen by weight when created and a newly drawn one every 10 s of real time
// while enabled; a tap opens the app's store page. Nothing new is shown while
// "remove_ads" is "true".
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ads/CustomAdsData.h"

namespace game {

class CustomBannerAds : public engine::Component {
public:
    static constexpr float kRotateSeconds = 10.0f;

    std::vector<CustomAdsData> selectedBannerAds;
    engine::Handle<engine::Image> picture;     // defaults to the Image on this object
    engine::Handle<engine::Button> button;     // defaults to the Button on this object
    int shownIndex = -1;                       // the entry on show, -1 before the first

    void Awake() override;
    void OnEnable() override;

    void ShowAd();
    void DisableAds();
    void OpenURL(const std::string& url);

    static void Reflect(engine::TypeBuilder<CustomBannerAds>& t);

private:
    engine::Routine Rotate();
    void SetPictureShown(bool shown);
};

} // namespace game
