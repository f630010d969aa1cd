#pragma once
// The live soldiers of a scene, which soldiers search for opponents. The game keeps
// one (InGameController.NPCMgr) and installs it; without one, soldiers share a
// registry of the scene, found or made when the first of them is enabled. Teams are
// read from the soldiers when asked, so a soldier that changes side is found on its
// new side at once.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilder.h"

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

    void OnDestroy() override;

private:
    void Prune();
    std::vector<engine::Handle<AISoldier>> members_;
};

} // namespace kits
