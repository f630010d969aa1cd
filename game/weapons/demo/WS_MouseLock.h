#pragma once
// Whether the test scenes hold the pointer: one process-wide flag.
#include "engine/core/Component.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class WS_MouseLock : public engine::Component {
public:
    static inline engine::Static<bool> mouseLocked{false};

    static bool MouseLocked() { return mouseLocked.get(); }
    static void SetMouseLocked(bool locked) { mouseLocked.get() = locked; }

    static void Reflect(engine::TypeBuilder<WS_MouseLock>& t);
};

} // namespace game
