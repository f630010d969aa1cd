/*
 * Exposes the shared lock flag by name, as a static field.
 */
#include "game/weapons/demo/WS_MouseLock.h"

#include "engine/core/ComponentReflect.h"

namespace game {

void WS_MouseLock::Reflect(engine::TypeBuilder<WS_MouseLock>& t) { t.StaticField("mouseLocked", mouseLocked); }

} // namespace game
