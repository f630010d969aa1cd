/*
 * Hands a squad's followers to their captain once, when the component awakes.
 */
#include "game/campaign/SquadMemberSetter.h"

#include "engine/core/ComponentReflect.h"
#include "kits/soldiers/SquadCaptain.h"
#include "kits/soldiers/SquadFollower.h"

namespace game {

void SquadMemberSetter::Reflect(engine::TypeBuilder<SquadMemberSetter>& t) {
    t.Field("captain", &SquadMemberSetter::captain).Field("squadMembers", &SquadMemberSetter::squadMembers);
}

void SquadMemberSetter::Awake() {
    kits::SquadCaptain* leader = captain.get();
    if (!leader) return;
    std::vector<kits::SquadFollower*> members;
    members.reserve(squadMembers.size());
    // Handles that resolve to nothing are left out and the order is kept: three entries with one
    // empty give the captain two followers.
    for (const auto& m : squadMembers)
        if (kits::SquadFollower* f = m.get()) members.push_back(f);
    leader->SetMembers(members);
}

} // namespace game
