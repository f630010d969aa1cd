#pragma once
// The soldier kit's calls that reach enemy soldiers' own pieces: a hit updates the
// soldier's floating health bar (and removes it on the lethal one), a death plays
// the soldier's weighted death sound. Installed on top of the hooks already in place.
namespace engine {
class GameObject;
}

namespace game {

void InstallEnemyHooks();

class EnemyHooks {
public:
    static void Install();
    static void OnSoldierDamaged(engine::GameObject& soldier, float hitPointsLeft, float maxHitPoints);
    static void OnSoldierDied(engine::GameObject& soldier);
};

} // namespace game
