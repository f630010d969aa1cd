#pragma once
// Calls from the soldiers back into the game, installed by the game when a play
// scene starts. Each call may be left empty; with nothing installed a soldier just
// loses health and dies on its own.
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace kits {

struct SoldierHooks {
    // After every hit a soldier takes, with what is left (0 or less on the lethal one).
    std::function<void(engine::GameObject& soldier, float hitPointsLeft, float maxHitPoints)> OnSoldierDamaged;
    // Once per death, after the soldier has stopped: its special-enemy flag and the
    // name carried by the killing bullet (empty when the killer had none).
    std::function<void(engine::GameObject& soldier, bool isSpecialEnemy, const std::string& killerName)>
        OnSoldierDied;

    // The slot is emptied again for every new engine.
    static void Install(SoldierHooks hooks);
    static void Clear();
    static const SoldierHooks& Current();
};

} // namespace kits
