/*
 * Sends deaths to the deathmatch while InGameController::isTDM is set and to the previously
 * installed handlers otherwise. The player's death goes to the match manager; a soldier's death is
 * credited to its killer, answered with a replacement and then counted. Install has to run after
 * the hooks it wraps, because it captures what is installed at that moment.
 */
#include "game/deathmatch/DeathmatchHooks.h"

#include <utility>

#include "engine/app/TraceLog.h"
#include "engine/core/GameObject.h"
#include "game/campaign/InGameController.h"
#include "game/deathmatch/TDM_Handler.h"
#include "game/deathmatch/TDM_Manager.h"
#include "kits/combat/DamageInfo.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/FpsHooks.h"
#include "kits/soldiers/SoldierHooks.h"

namespace game {

void DeathmatchHooks::Install() {
    // Changes a copy, so the set's other hooks go back in unchanged. A set has to be installed
    // already, as the pointer is dereferenced here.
    kits::FpsHooks fps = *kits::FpsHooks::Current();
    auto playerDied = std::move(fps.onPlayerDied);
    fps.onPlayerDied = [playerDied](kits::FPSPlayer& player, const kits::DamageInfo& damage) {
        // The flag is read at each death, not at installation, so one installation serves both
        // kinds of scene.
        if (InGameController::isTDM) OnPlayerDied(player, damage);
        else if (playerDied) playerDied(player, damage);
    };
    kits::FpsHooks::Install(std::move(fps));

    kits::SoldierHooks soldiers = kits::SoldierHooks::Current();
    auto soldierDied = std::move(soldiers.OnSoldierDied);
    soldiers.OnSoldierDied = [soldierDied](engine::GameObject& soldier, bool isSpecialEnemy,
                                           const std::string& killerName) {
        if (InGameController::isTDM) OnSoldierDied(soldier, killerName);
        else if (soldierDied) soldierDied(soldier, isSpecialEnemy, killerName);
    };
    kits::SoldierHooks::Install(std::move(soldiers));
}

void DeathmatchHooks::OnPlayerDied(kits::FPSPlayer&, const kits::DamageInfo& damage) {
    if (TDM_Manager* match = TDM_Manager::Instance()) {
        match->PlayerKilled(damage);
        return;
    }
    // A deathmatch scene without its match: the player stays down, the controls off.
    if (InGameController* controller = InGameController::Instance()) controller->SetPlayerDeadReferences();
}

void DeathmatchHooks::OnSoldierDied(engine::GameObject& soldier, const std::string& killerName) {
    TDM_Handler* handler = soldier.GetComponent<TDM_Handler>();
    InGameController* controller = InGameController::Instance();
    if (engine::TraceLog::IsOn())
        engine::TraceLog::Event("tdm_soldier_death",
                                {{"name", handler ? handler->GetSoldierName() : soldier.name()},
                                 {"team", handler ? static_cast<int>(handler->_team) : -1},
                                 {"killer", killerName}});
    if (!killerName.empty() && controller && !TDM_Manager::isTDMOver) controller->GiveKillerCount(killerName);
    if (!handler) return;
    // Respawn comes before the count: the kill that reaches the limit sets isTDMOver, after which
    // Respawn returns null.
    handler->Respawn(*handler);
    if (TDM_Manager* match = TDM_Manager::Instance()) match->KillCounterManager(handler->_team);
}

} // namespace game
