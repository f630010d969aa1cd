#pragma once
// The weapon test scenes' menu: the logo centred at the top and five buttons that
// load the test scenes. Frees the pointer every frame.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Sprite;
}

namespace game {

class WS_MenuGUI : public engine::Component {
public:
    const engine::Sprite* logo = nullptr;
    glm::vec2 logoSize{256.0f, 128.0f};  // the logo's size in pixels (sprites carry none)

    void Update() override;
    void OnGUI() override;

    static void Reflect(engine::TypeBuilder<WS_MenuGUI>& t);
};

} // namespace game
