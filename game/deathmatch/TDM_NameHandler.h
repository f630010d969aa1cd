#pragma once
// The deathmatch scene's registry of names already taken (both teams together), so
// every soldier's drawn name is unique within the match. Registers itself when
// created; the list starts empty with every scene.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class SoldierNames;

class TDM_NameHandler : public engine::Component {
public:
    std::vector<std::string> teamList;   // names taken in this match
    engine::Handle<SoldierNames> _name;  // kept for the content; nothing reads it

    static inline engine::Static<engine::Handle<TDM_NameHandler>> _Instance{{}};

    void Awake() override;
    void OnDestroy() override;

    // The registered registry, else the first active one in the scene; null when none.
    static TDM_NameHandler* Instance();

    // True when teamList holds exactly this name.
    bool IsAlreadyAssigned(const std::string& name) const;

    static void Reflect(engine::TypeBuilder<TDM_NameHandler>& t);
};

} // namespace game
