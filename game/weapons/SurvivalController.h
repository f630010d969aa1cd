#pragma once
// The survival scene's rules: a WS_EnemySpawner keeps enemies coming, every "Enemy"
// that dies counts as a kill and earns its WS_EnemyDead money, and when the player falls
// the spawning stops, the earnings are paid into the wallet (when there is one), the
// result panel shows kills and cash and the world freezes. Its buttons play the scene
// again or go back to the main menu.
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
    engine::Handle<engine::Text> rewardText;         // the cash earned on the result panel
    engine::Handle<engine::Text> killCounter;        // the kills while playing (optional)

    // --- State (readable by name) ------------------------------------------------------
    int kills = 0;
    int reward = 0;  // money of the enemies killed
    bool isOver = false;

    void Start() override;
    void Update() override;

    // The player has fallen: stops the spawner, pays the reward, shows kills and cash and
    // freezes the world (once; later calls do nothing).
    void PlayerKilled();
    void Replay();  // the survival scene afresh
    void Home();    // the main menu

    static void Reflect(engine::TypeBuilder<SurvivalController>& t);

private:
    struct Tracked {
        engine::Handle<engine::GameObject> enemy;
        int money = 0;
    };
    void CountKills();
    engine::Handle<kits::FPSPlayer> player_;
    std::vector<engine::GameObject*> enemies_;  // kept between frames: the count does not allocate
    std::vector<Tracked> tracked_;              // the live enemies seen so far, with their money
};

} // namespace game
