/*
 * Builds the player once on waking, from the spawner's own template or the default one, then adds
 * device input and a crosshair if asked to.
 */
#include "kits/fps/FpsPlayerSpawner.h"

#include "engine/content/Resources.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "kits/fps/CrosshairGui.h"
#include "kits/fps/FpsInputFromDevices.h"

namespace kits {

namespace {
const engine::Resources::Name kPlayerTemplate{"Kits/Player"};  // when playerTemplate is empty
} // namespace

void FpsPlayerSpawner::Awake() {
    const engine::Template* tmpl = playerTemplate ? playerTemplate.tmpl : engine::Resources::Load(kPlayerTemplate);
    // Without a template the scene goes on with no player, and spawned() stays null.
    if (!tmpl) {
        engine::Debug::LogWarning("FpsPlayerSpawner on " + gameObject().name() + ": no player template (Kits/Player)");
        return;
    }
    engine::GameObject* player = engine::Instantiate(tmpl, transform().position(), transform().rotation());
    spawned_ = player;
    // The template may already carry these components, so each is added only when absent; a second
    // copy would do the same work twice.
    if (player && deviceInput && !player->GetComponent<FpsInputFromDevices>())
        player->AddComponent<FpsInputFromDevices>();
    if (player && deviceInput && !player->GetComponent<CrosshairGui>()) player->AddComponent<CrosshairGui>();
}

} // namespace kits
