#pragma once
// A list of display names for deathmatch soldiers, shared by the soldiers that draw
// from it. Lives on an object of the arena: {"type": "SoldierNames", "Names": ["Viper", ...]}
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class SoldierNames : public engine::Component {
public:
    std::vector<std::string> Names;

    static void Reflect(engine::TypeBuilder<SoldierNames>& t);
};

} // namespace game
