#pragma once
// The survival scene's rules: a WS_EnemySpawner keeps enemies coming, every enemy it
// spawned that is gone counts as a kill, and when the player falls the spawning
// stops, the result panel shows the kills and the world freezes. Its buttons play the
// scene again or go back to the main menu.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace kits {
class FPSPlayer;
}

namespace game {

class WS_EnemySpawner;

class SurvivalController : public engine::Component {
public:
    engine::Handle<WS_EnemySpawner> spawner;
    engine::Handle<engine::GameObject> resultPanel;  // shown when the player falls (hidden until then)
    engine::Handle<engine::Text> killsText;          // the kills on the result panel
    engine::Handle<engine::Text> killCounter;        // the kills while playing (optional)

    // --- State (readable by name) ------------------------------------------------------
    int kills = 0;
    bool isOver = false;

    void Start() override;
    void Update() override;

    // The player has fallen: stops the spawner, shows the kills and freezes the world
    // (once; later calls do nothing).
    void PlayerKilled();
    void Replay();  // the survival scene afresh
    void Home();    // the main menu

    static void Reflect(engine::TypeBuilder<SurvivalController>& t);

private:
    void CountKills();
    engine::Handle<kits::FPSPlayer> player_;
    std::vector<engine::GameObject*> enemies_;
};

} // namespace game
