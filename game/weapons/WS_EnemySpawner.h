#pragma once
// Keeps enemies coming around a point: every TimeSpawn seconds (the first after
// Delay + TimeSpawn), while fewer than ObjectCount objects tagged "Enemy" are alive,
// it creates ObjectSpawn within Radiun of itself. Each spawn is tougher and pays more
// than the one before: numberOfSpawned × 1.7 extra hit points on its WS_DamageManager
// and numberOfSpawned × 0.1 extra money on its WS_EnemyDead (both truncated).
#include <vector>

#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace game {

class WS_EnemySpawner : public engine::Component {
public:
    engine::TemplateRef ObjectSpawn;  // may be empty: then nothing is spawned
    float ScaleMult = 1.0f;
    bool RandomScale = true;
    float TimeSpawn = 20.0f;
    float ObjectCount = 0.0f;
    int Radiun = 0;
    float Delay = 3.0f;

    // --- State (readable by name) ------------------------------------------------------
    float timeSpawnTemp = 0.0f;
    int numberOfSpawned = 0;

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<WS_EnemySpawner>& t);

private:
    std::vector<engine::GameObject*> enemies_;
};

} // namespace game
