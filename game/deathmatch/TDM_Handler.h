#pragma once
// A deathmatch soldier's identity: its team, its display name drawn from a name
// list (unique within the match), its statistics record, and its respawn. When the
// soldier dies the game calls Respawn: a fresh soldier from the pool entry
// `poolName` appears at a random point of `RespawnPos` carrying the same name, team
// and record, so its kills keep adding up under that name. The name is also written
// on the soldier's shots (AISoldier::killerName) so its kills are credited to it.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/EnumName.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace game {

class SoldierNames;
class SoldierStats;

class TDM_Handler : public engine::Component {
public:
    enum class Team { Player = 0, Enemy = 1 };
    friend constexpr auto EnumNames(Team) {
        return std::to_array<engine::EnumName<Team>>({{"Player", Team::Player}, {"Enemy", Team::Enemy}});
    }

    engine::Handle<SoldierNames> _name;    // list to draw the name from
    engine::Handle<SoldierStats> _stats;   // this soldier slot's record
    engine::Handle<engine::GameObject> NextObject;  // handed on unchanged to the replacement
    std::vector<engine::Handle<engine::GameObject>> RespawnPos;  // respawn points of the team
    Team _team = Team::Player;
    std::string _soldierName;
    std::string poolName;  // pool entry that supplies replacements

    // The soldier's first activation names it.
    void Start() override;

    void AssignNameToCharacter();
    // Replaces the dying soldier whose handler is `other` (the kit passes this
    // handler itself) with a pooled one; nothing once the match is over. Returns the
    // replacement, or null when none could be made.
    engine::GameObject* Respawn(TDM_Handler& other);
    const std::string& GetSoldierName() const { return _soldierName; }

    static void Reflect(engine::TypeBuilder<TDM_Handler>& t);

private:
    // Sets the display name and writes it on the soldier's shots.
    void SetSoldierName(const std::string& name);
    // Bound as "Respawn": replaces this soldier.
    void RespawnSelf();
};

} // namespace game
