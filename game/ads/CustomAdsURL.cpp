/*
 * Runs one copy of the ad: the controller fills in picture and link, and OpenURL or Close later
 * removes it.
 */
#include "game/ads/CustomAdsURL.h"

#include "engine/app/Application.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace game {

void CustomAdsURL::Reflect(engine::TypeBuilder<CustomAdsURL>& t) {
    t.Field("url", &CustomAdsURL::url)
        .Field("graphicImage", &CustomAdsURL::graphicImage)
        .Method("OpenURL", &CustomAdsURL::OpenURL)
        .Method("Close", &CustomAdsURL::Close);
}

void CustomAdsURL::OpenURL() {
    // The opener takes only well-formed http(s) addresses and starts no shell.
    engine::Application::OpenURL(url);
    // Comes last, because it destroys the object that holds this component and its url.
    Close();
}

// Removes the object this component sits on, so a component placed below the root would leave the
// rest of the copy standing.
void CustomAdsURL::Close() { engine::Destroy(&gameObject()); }

void CustomAdsURL::UpdateGraphicImage(const engine::Sprite* image) {
    if (engine::Image* picture = graphicImage.get()) picture->SetSprite(image);
}

} // namespace game
