#pragma once
// A game on the shipped content, as a level scene finds it after the start scene: every
// type registered and the services every scene expects (the mission catalogue among
// them) instantiated. Test fixtures derive from it to load shipped levels in process.
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"

namespace game {
class MissionManager;
}

namespace test {

struct ShippedGame {
    // An engine configuration reading the content folder of the source tree.
    static engine::EngineConfig Config();

    ShippedGame();

    engine::Engine engine{Config()};
    game::MissionManager* catalogue = nullptr;
};

} // namespace test
