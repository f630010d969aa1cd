/*
 * Detaches a wreck's wheels on waking and removes wheels and wreck together after a delay.
 */
#include "game/campaign/DestroyThis.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace game {

void DestroyThis::Reflect(engine::TypeBuilder<DestroyThis>& t) {
    t.Field("DestoryTime", &DestroyThis::DestoryTime)
        .Field("Wheels", &DestroyThis::Wheels)
        .Method("DestroyThisObject", &DestroyThis::DestroyThisObject);
}

void DestroyThis::Awake() {
    for (const auto& wheel : Wheels)
        if (engine::GameObject* w = wheel.get()) w->transform().SetParent(nullptr, true);
    Invoke("DestroyThisObject", DestoryTime);
}

void DestroyThis::DestroyThisObject() {
    // The wheels are no longer children of this object, so destroying it would leave them behind;
    // each is removed by its own handle, and one already gone is skipped.
    for (const auto& wheel : Wheels)
        if (engine::GameObject* w = wheel.get()) engine::Destroy(w);
    engine::Destroy(&gameObject());
}

} // namespace game
