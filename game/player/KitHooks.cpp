/*
 * Turns events raised by the first-person and soldier kits into changes to the mission, armour,
 * HUD and grenade store. Install fills one table of callbacks per kit and hands each over; from
 * then on the kits call the static handlers. The handlers keep no state of their own: they look up
 * the controller or store on each call and return early when it is missing. The player-hit handler
 * also answers the kit, and its result decides whether hit points are lowered.
 */
#include "game/player/KitHooks.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/ObjectiveHooks.h"
#include "game/campaign/_LevelManager.h"
#include "game/deathmatch/DeathmatchHooks.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/enemies/VehicleHooks.h"
#include "game/enemies/EnemyHooks.h"
#include "game/hud/InGameUIController.h"
#include "game/player/InputControl.h"
#include "kits/combat/DamageInfo.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/FpsHooks.h"
#include "kits/soldiers/AISoldier.h"
#include "kits/soldiers/NPCRegistry.h"
#include "kits/soldiers/SoldierHooks.h"

namespace game {

// The deathmatch handlers go in after both the FpsHooks and SoldierHooks tables, because they are
// laid over what those two installs put in place; installed earlier, they would be replaced.
void KitHooks::Install(kits::NPCRegistry* registry) {
    kits::NPCRegistry::Install(registry);

    kits::FpsHooks fps;
    fps.onPlayerHit = &KitHooks::OnPlayerHit;
    fps.onPlayerDied = &KitHooks::OnPlayerDied;
    fps.onAimTargetChanged = &KitHooks::OnAimTargetChanged;
    fps.onGrenadeThrown = &KitHooks::OnGrenadeThrown;
    kits::FpsHooks::Install(std::move(fps));
    VehicleHooks::Install();
    InstallObjectiveHooks();

    kits::SoldierHooks soldiers;
    soldiers.OnSoldierDied = &KitHooks::OnSoldierDied;
    kits::SoldierHooks::Install(std::move(soldiers));
    DeathmatchHooks::Install();
    InstallEnemyHooks();
}

bool KitHooks::OnPlayerHit(kits::FPSPlayer& player, const kits::DamageInfo& damage) {
    InGameController* controller = InGameController::Instance();
    if (!controller) return false;
    // Tested before the armour, so a hit after the win or on a downed player costs no armour
    // either. Hit points of 0.5 already count as down.
    if (controller->isMissionComplete || player.hitPoints < 1.0f) return true;
    if (!controller->isArmorActive) return false;

    // A negative amount counts as 0, so a hit can't add armour. With 30 points left, a hit of 45
    // gives -15, which is clamped to 0 and switches the armour off; the 15 left over is dropped,
    // since returning true keeps the whole hit away from the hit points.
    player.armourPoints -= std::max(0.0f, damage.amount);
    if (player.armourPoints <= 0.0f) {
        player.armourPoints = 0.0f;
        controller->DeActivateArmor();
    }
    // Drawn after the clamp, so the HUD is not handed a negative value.
    if (InGameUIController* hud = controller->ref_InGameUIController.get()) hud->UpdateArmorHealth(player.armourPoints);
    return true;
}

void KitHooks::OnPlayerDied(kits::FPSPlayer&, const kits::DamageInfo&) {
    InGameController* controller = InGameController::Instance();
    if (!controller) return;
    if (InGameController::isTDM) {
        // The respawn after 3 s belongs to the deathmatch manager, which a deathmatch
        // scene brings along; without one the player stays down.
        controller->SetPlayerDeadReferences();
        return;
    }
    controller->LevelFailed();
}

void KitHooks::OnSoldierDied(engine::GameObject& soldier, bool isSpecialEnemy, const std::string&) {
    // Deathmatch soldiers respawn through their own handler, which comes with the deathmatch.
    if (InGameController::isTDM) return;
    // Only the player's enemies count towards the level; a fallen companion is no kill.
    if (kits::AISoldier::TeamOf(soldier) == kits::AISoldier::kPlayerTeam) return;
    InGameController* controller = InGameController::Instance();
    if (!controller) return;
    if (_LevelManager* level = controller->_levelManager.get()) level->EnemyDead(isSpecialEnemy);
}

void KitHooks::OnAimTargetChanged(kits::FPSPlayer& player, bool onTarget) {
    InGameController* controller = InGameController::Instance();
    if (!controller) return;
    if (InputControl* input = player.gameObject().GetComponent<InputControl>())
        HoldFire(*input, onTarget, controller->isAutoFire);
}

// Assigns on every call, so it releases the trigger as well as holding it: losing the target or
// having auto-fire off both write false.
void KitHooks::HoldFire(InputControl& input, bool onTarget, bool autoFire) { input.fireHold = onTarget && autoFire; }

void KitHooks::OnGrenadeThrown() {
    WeaponsStoreController* store = WeaponsStoreController::Instance();
    // The store is told of the throw even when no controller exists; a false result ends here and
    // leaves the grenade text as it is.
    if (!store || !store->GrenadeThrown()) return;
    if (InGameController* controller = InGameController::Instance())
        if (InGameUIController* hud = controller->ref_InGameUIController.get()) hud->UpdateGrenadeText();
}

} // namespace game
