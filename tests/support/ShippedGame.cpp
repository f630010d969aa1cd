/*
 * Brings up an engine on the source tree's content and finds the mission catalogue in it. The
 * engine member is built from Config() before the constructor body runs; the body registers the
 * engine, UI, kit and game types, and only then instantiates the services object that catalogue is
 * taken from.
 */
#include "tests/support/ShippedGame.h"

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/campaign/MissionManager.h"
#include "kits/KitTypes.h"

namespace test {

engine::EngineConfig ShippedGame::Config() {
    engine::EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
    return c;
}

ShippedGame::ShippedGame() {
    engine::RegisterEngineTypes();
    engine::RegisterUiTypes();
    kits::RegisterKitTypes();
    game::RegisterGameTypes();
    engine::GameObject* services = engine::Instantiate(engine::Resources::Load("pluginMangers"));
    catalogue = services->GetComponentInChildren<game::MissionManager>();
}

} // namespace test
