#pragma once
// The leader of a squad formation, on a soldier (AISoldier on the same object). It
// gives each follower a place in a wedge behind it, `spacing` apart; while they
// see no enemy the followers keep their places as the captain moves (walking its
// patrol points, say). Followers that die or are destroyed leave the formation.
//
//   {"type": "SquadCaptain", "spacing": 2.5}
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace kits {

class SquadFollower;

class SquadCaptain : public engine::Component {
public:
    float spacing = 2.5f;

    // Replaces the squad with `members` (none skipped) and gives each its place.
    void SetMembers(const std::vector<SquadFollower*>& members);
    // The followers that still exist, in formation order.
    std::vector<SquadFollower*> Members() const;
    // The place of the n-th follower (from 0) in the captain's own frame: rows of two
    // behind the captain, left then right.
    glm::vec3 SlotOffset(int index) const;

    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<SquadCaptain>& t);

private:
    std::vector<engine::Handle<SquadFollower>> members_;
};

} // namespace kits
