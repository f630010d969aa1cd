#pragma once
// A timed spawner like WS_EnemySpawner without the start delay and without the
// growing toughness and reward: every TimeSpawn seconds of game time, while fewer
// than ObjectCount objects tagged "Enemy" are alive, it creates ObjectSpawn within
// Radiun of itself; each locked axis keeps the spawner's own coordinate.
#include <vector>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace game {

class WS_Spawner : public engine::Component {
public:
    engine::TemplateRef ObjectSpawn;
    float ScaleMult = 1.0f;
    bool RandomScale = true;
    float TimeSpawn = 20.0f;
    float ObjectCount = 0.0f;
    int Radiun = 0;
    bool LockX = false, LockY = false, LockZ = false;

    // --- State (readable by name) ------------------------------------------------------
    float timeSpawnTemp = 0.0f;

    void Update() override;

    static void Reflect(engine::TypeBuilder<WS_Spawner>& t);

private:
    std::vector<engine::GameObject*> enemies_;
};

} // namespace game
