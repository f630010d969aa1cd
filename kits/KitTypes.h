#pragma once
namespace kits {
// Registers every kit component type by name (idempotent); one list per kit folder.
void RegisterKitTypes();
void RegisterCombatKitTypes();
void RegisterFpsKitTypes();
void RegisterSoldierKitTypes();
void RegisterTouchKitTypes();
void RegisterTweenKitTypes();
void RegisterPathKitTypes();
void RegisterPoolKitTypes();
void RegisterScrollerKitTypes();
void RegisterAdsKitTypes();
} // namespace kits
