#pragma once
// The extraction point of a level: a trigger volume on the same object. When the
// player's body enters it the mission is complete. A level with an extraction point
// is not won by killing every enemy; reaching the point is what wins it.
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Collider;
}

namespace game {

class ExtractionPoint : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    // The player is at the point: completes the mission (once; later calls do nothing).
    void PlayerReached();

    static void Reflect(engine::TypeBuilder<ExtractionPoint>& t);
};

} // namespace game
