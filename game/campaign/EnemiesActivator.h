#pragma once
// A marker component levels carry on their enemy groups; it has no data or behaviour.
#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class EnemiesActivator : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<EnemiesActivator>&) {}
};

} // namespace game
