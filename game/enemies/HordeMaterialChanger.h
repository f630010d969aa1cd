#pragma once
// A marker component of scene characters: no fields and no behaviour.
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class HordeMaterialChanger : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<HordeMaterialChanger>& t);
};

} // namespace game
