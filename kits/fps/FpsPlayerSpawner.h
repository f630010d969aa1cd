#pragma once
// Puts the player into a scene that has no game controller to do it (kit-only
// scenes, test maps): when it wakes it builds the player template at its own
// position and facing and, with `deviceInput`, lets the engine's named input drive it.
#include "engine/content/TemplateCodec.h"
#include "engine/content/TemplateRef.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilder.h"

namespace engine {
class GameObject;
}

namespace kits {

class FpsPlayerSpawner : public engine::Component {
public:
    engine::TemplateRef playerTemplate;  // none: "Kits/Player"
    bool deviceInput = true;

    engine::GameObject* spawned() const { return spawned_.get(); }

    void Awake() override;

    static void Reflect(engine::TypeBuilder<FpsPlayerSpawner>& t) {
        t.Field("playerTemplate", &FpsPlayerSpawner::playerTemplate)
            .Field("deviceInput", &FpsPlayerSpawner::deviceInput);
    }

private:
    engine::Handle<engine::GameObject> spawned_;
};

} // namespace kits
