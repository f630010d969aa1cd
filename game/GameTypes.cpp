/*
 * Registers the component types of the whole game by running each subsystem's own list in turn.
 */
#include "game/GameTypes.h"

namespace game {

void RegisterGameTypes() {
    RegisterShellTypes();
    RegisterCampaignTypes();
    RegisterEconomyTypes();
    RegisterMenuTypes();
    RegisterHudTypes();
    RegisterPlayerTypes();
    RegisterEnemiesTypes();
    RegisterWeaponsTypes();
    RegisterDeathmatchTypes();
    RegisterAdsTypes();
    RegisterAutopilotTypes();
}

} // namespace game
