#pragma once
// The live soldiers of a scene, which soldiers search for opponents. The game keeps
// one (InGameController.NPCMgr) and installs it; without one, soldiers share a
// registry of the scene, found or made when the first of them is enabled. Teams are
// read from the soldiers when asked, so a soldier that changes side is found on its
// new side at once.
//
// For the searches around a point the members are sorted into a grid of square cells
// once a frame (and again after a member joins or leaves), so a soldier looking
// around itself goes through its neighbourhood instead of the whole registry.
// Positions are those at the first search of the frame; a soldier moved farther
// than kGridSlack since then may be missed until the next frame.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace kits {

class AISoldier;

class NPCRegistry : public engine::Component {
public:
    // The game's registry for the soldiers enabled from now on (null to remove it).
    static void Install(NPCRegistry* registry);
    static NPCRegistry* Installed();
    // The installed registry, else one in the scene, else a new object "NPCRegistry".
    static NPCRegistry& ForScene();

    // Adding twice or removing a stranger changes nothing.
    void Add(AISoldier& soldier);
    void Remove(AISoldier& soldier);
    bool Contains(const AISoldier& soldier) const;

    // Members on one team / on any other team, in the order they joined, appended to out.
    void Members(int team, std::vector<AISoldier*>& out);
    void Opponents(int team, std::vector<AISoldier*>& out);
    int Count(int team);
    int Count();

    static constexpr float kGridCell = 16.0f;  // metres
    static constexpr float kGridSlack = 2.0f;  // metres a member may have moved since the grid was made
    struct Near {
        AISoldier* soldier;
        uint32_t order;  // place in the registry: members found in one search keep their joining order by it
    };
    // Members on `team` (sameTeam) or on any other team whose position may lie within
    // reach (flat, per axis) of centre, in no particular order; the caller measures.
    // Every member within reach is among them. Returns true when the square searched
    // covered every member of the registry (a larger reach finds nobody more).
    bool Around(int team, bool sameTeam, const glm::vec3& centre, float reach, std::vector<Near>& out);

    void OnDestroy() override;

private:
    void Prune();
    void BuildGrid();
    static int64_t CellKey(int x, int z) { return (static_cast<int64_t>(x) << 32) ^ static_cast<uint32_t>(z); }

    std::vector<engine::Handle<AISoldier>> members_;
    struct Cell {
        int64_t key;
        uint32_t member;
    };
    std::vector<Cell> grid_;  // sorted by key, then member
    glm::ivec2 gridMin_{0}, gridMax_{0};
    int64_t gridFrame_ = -1;
    bool gridDirty_ = true;
};

} // namespace kits
