#pragma once
// A follower of a squad formation, on a soldier (AISoldier on the same object).
// Its captain gives it a place; with no enemy in view the soldier walks to that
// place, relative to the captain's position and facing, and keeps it.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace kits {

class SquadCaptain;

class SquadFollower : public engine::Component {
public:
    float catchUpFactor = 1.4f;  // walking speed, times the soldier's own, while behind its place
    float leadTime = 0.4f;       // seconds ahead of a moving captain the place is taken

    // Joins `captain`'s formation at `offset` (in the captain's frame); none leaves it.
    void Follow(SquadCaptain* captain, const glm::vec3& offset);
    SquadCaptain* captain() const;
    glm::vec3 offset() const { return offset_; }
    // Where the place is now (taken `leadTime` ahead while the captain walks), in the
    // world; false without a captain.
    bool SlotPosition(glm::vec3& out) const;

    static void Reflect(engine::TypeBuilder<SquadFollower>& t);

private:
    engine::Handle<SquadCaptain> captain_;
    glm::vec3 offset_{0.0f};
};

} // namespace kits
