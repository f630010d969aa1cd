#pragma once
namespace game {
// Registers every game component type by name (idempotent). Each subsystem folder
// has its own list; this calls them all.
void RegisterGameTypes();
void RegisterShellTypes();
void RegisterCampaignTypes();
void RegisterEconomyTypes();
void RegisterMenuTypes();
void RegisterHudTypes();
void RegisterPlayerTypes();
void RegisterEnemiesTypes();
void RegisterWeaponsTypes();
void RegisterDeathmatchTypes();
void RegisterAdsTypes();
void RegisterAutopilotTypes();
} // namespace game
