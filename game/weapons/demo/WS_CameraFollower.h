#pragma once
// Eases its object toward Target's position plus Offset, a tenth of a second behind.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace game {

class WS_CameraFollower : public engine::Component {
public:
    engine::Handle<engine::GameObject> Target;
    glm::vec3 Offset{0.0f};

    void Update() override;

    static void Reflect(engine::TypeBuilder<WS_CameraFollower>& t);
};

} // namespace game
