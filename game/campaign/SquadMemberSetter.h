#pragma once
// Assembles a squad formation when created: gives its `squadMembers` to the
// formation's `captain`, who then leads them in formation.
//
//   {"type": "SquadMemberSetter", "captain": "Squad/Captain", "squadMembers": ["Squad/F1", "Squad/F2"]}
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace kits {
class SquadCaptain;
class SquadFollower;
} // namespace kits

namespace game {

class SquadMemberSetter : public engine::Component {
public:
    engine::Handle<kits::SquadCaptain> captain;
    std::vector<engine::Handle<kits::SquadFollower>> squadMembers;

    void Awake() override;

    static void Reflect(engine::TypeBuilder<SquadMemberSetter>& t);
};

} // namespace game
