#pragma once
// On the cross-promotion ad's root: the link its open button opens and the picture
// element that shows the promoted app.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"
#include "engine/ui/Image.h"

namespace game {

class CustomAdsURL : public engine::Component {
public:
    std::string url;
    engine::Handle<engine::Image> graphicImage;

    // Opens the link through the application's validated opener, then closes.
    void OpenURL();
    // Destroys the ad's object.
    void Close();
    void UpdateGraphicImage(const engine::Sprite* image);

    static void Reflect(engine::TypeBuilder<CustomAdsURL>& t);
};

} // namespace game
