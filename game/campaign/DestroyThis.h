#pragma once
// A wreck that falls apart: when it first becomes active its wheels are detached
// (they fall and roll on their own) and after `DestoryTime` the wheels and then the
// object itself are removed.
//
//   {"type": "DestroyThis", "DestoryTime": 6, "Wheels": ["Wreck/Wheel_FL", "Wreck/Wheel_FR"]}
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace game {

class DestroyThis : public engine::Component {
public:
    float DestoryTime = 5.0f;
    std::vector<engine::Handle<engine::GameObject>> Wheels;

    void Awake() override;

    // --- Operations (callable by name) ----------------------------------------------
    void DestroyThisObject();

    static void Reflect(engine::TypeBuilder<DestroyThis>& t);
};

} // namespace game
