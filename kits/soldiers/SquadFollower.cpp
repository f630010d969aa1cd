/*
 * Turns a captain's pose and a stored offset into the world position a follower should hold.
 * Follow only records the link; SlotPosition recomputes the place from the captain's current
 * transform on each call, so a moving or turning captain needs no notification.
 */
#include "kits/soldiers/SquadFollower.h"

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/components/NavMeshAgent.h"
#include "kits/soldiers/AISoldier.h"
#include "kits/soldiers/SquadCaptain.h"

namespace kits {

void SquadFollower::Reflect(engine::TypeBuilder<SquadFollower>& t) {
    t.Field("catchUpFactor", &SquadFollower::catchUpFactor).Field("leadTime", &SquadFollower::leadTime);
}

SquadCaptain* SquadFollower::captain() const { return captain_.get(); }

void SquadFollower::Follow(SquadCaptain* captain, const glm::vec3& offset) {
    captain_ = engine::Handle<SquadCaptain>(captain);
    offset_ = offset;
}

// On false, out is left untouched, so callers must check the result before using it.
bool SquadFollower::SlotPosition(glm::vec3& out) const {
    const SquadCaptain* leader = captain_.get();
    if (!leader || !leader->gameObject().activeInHierarchy()) return false;
    // A fallen captain leads nobody.
    if (const AISoldier* s = leader->gameObject().GetComponent<AISoldier>(); s && s->state() == SoldierState::Dead)
        return false;
    const engine::Transform& t = leader->transform();
    // The captain's frame kept level: offset x to its right, z along its facing.
    glm::vec3 forward = t.forward();
    forward.y = 0.0f;
    // A captain facing straight up or down has no level direction to normalize, so world +z stands
    // in.
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 right(forward.z, 0.0f, -forward.x);
    // Facing +x gives right = (0, 0, -1), so from the origin offset (-1.25, 0, -2.5) lands at
    // (-2.5, 0, 1.25).
    out = t.position() + right * offset_.x + glm::vec3(0.0f, offset_.y, 0.0f) + forward * offset_.z;
    if (const auto* agent = leader->gameObject().GetComponent<engine::NavMeshAgent>(); agent && agent->isActiveAndEnabled()) {
        glm::vec3 v = agent->velocity();
        v.y = 0.0f;
        out += v * leadTime;
    }
    return true;
}

} // namespace kits
