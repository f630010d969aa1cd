#pragma once
// The shooter's display name on a deathmatch bullet object, so a kill by it can be
// credited by name. (Soldiers' shots are rays: their name travels in the hit's
// DamageInfo::killerName instead.)
#include <string>

#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class TDM_Bullet : public engine::Component {
public:
    std::string killerName;

    void SetKillerName(const std::string& name);

    static void Reflect(engine::TypeBuilder<TDM_Bullet>& t);
};

} // namespace game
