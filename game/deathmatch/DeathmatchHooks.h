#pragma once
// The deathmatch's side of the kit hooks: in a deathmatch the player's death leads to
// a respawn by the match manager (with a kill for the enemy team when an enemy
// soldier's bullet did it), and a soldier's death credits its killer by name,
// respawns the soldier from the pool and counts the kill for the other team.
// Installed on top of the campaign's hooks, which still handle every other scene.
#include <string>

namespace engine {
class GameObject;
}

namespace kits {
class FPSPlayer;
struct DamageInfo;
} // namespace kits

namespace game {

class DeathmatchHooks {
public:
    // Wraps the installed player-death and soldier-death hooks: in a deathmatch the
    // handlers below run instead.
    static void Install();

    static void OnPlayerDied(kits::FPSPlayer& player, const kits::DamageInfo& damage);
    static void OnSoldierDied(engine::GameObject& soldier, const std::string& killerName);
};

} // namespace game
