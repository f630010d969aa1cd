#pragma once
// The game's side of the first-person and soldier kits: the handlers the kits call
// back (the player hit and killed, a soldier killed, the aim moving onto or off a
// target, a grenade thrown) and the soldiers' registry. The in-game controller
// installs them when its scene starts; each handler looks the controller up when it
// runs, so with no controller in the scene the kits play by their own rules.
//
// The deathmatch's handlers (DeathmatchHooks) are installed on top of these and take
// the player's and the soldiers' deaths in a deathmatch; hits and blasts on vehicles go
// through the handler that VehicleHooks adds. Bombs and hostages are reached by later
// pieces of the game; these handlers leave those calls out.
#include <string>

namespace engine {
class GameObject;
}

namespace kits {
class FPSPlayer;
class NPCRegistry;
struct DamageInfo;
} // namespace kits

namespace game {

class InputControl;

class KitHooks {
public:
    // Installs every handler below into the kits, and `registry` (may be null) as the
    // one the soldiers enabled from now on join.
    static void Install(kits::NPCRegistry* registry);

    // A hit on the player: true when the game has dealt with it (ignored after a win or
    // while down, or taken by the armour); false lets the kit lower the hit points.
    static bool OnPlayerHit(kits::FPSPlayer& player, const kits::DamageInfo& damage);
    // The player's hit points went below 1.
    static void OnPlayerDied(kits::FPSPlayer& player, const kits::DamageInfo& damage);
    // A soldier died (once per death).
    static void OnSoldierDied(engine::GameObject& soldier, bool isSpecialEnemy, const std::string& killerName);
    // Auto-fire holds the trigger while the aim is on a target (the controller also
    // applies it every frame, so switching auto-fire on while aiming fires at once).
    static void OnAimTargetChanged(kits::FPSPlayer& player, bool onTarget);
    static void HoldFire(InputControl& input, bool onTarget, bool autoFire);
    static void OnGrenadeThrown();
};

} // namespace game
