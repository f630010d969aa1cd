/*
 * Adds HitZone to the engine's shared type registry under the name "HitZone".
 */
#include "engine/registry/TypeRegistry.h"
#include "engine/core/ComponentReflect.h"
#include "kits/KitTypes.h"
#include "kits/combat/HitZone.h"

namespace kits {

void RegisterCombatKitTypes() { engine::TypeRegistry::Get().Register<HitZone>("HitZone"); }

} // namespace kits
