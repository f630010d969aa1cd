#pragma once
// An automatic turret aim: picks the nearest object of its target tags within
// Distance, turns toward it and, once it faces it within about 26 degrees, fires one
// launcher of the unit's WS_WeaponController (drawn at random when the target is
// chosen). The target and the launcher are chosen afresh every 3 seconds.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace game {

class WS_WeaponController;

class WS_AILook : public engine::Component {
public:
    std::vector<std::string> TargetTag{"Enemy"};
    float Distance = 1000.0f;

    // --- State (readable by name) ------------------------------------------------------
    int indexWeapon = 0;
    engine::Handle<engine::GameObject> target;
    engine::Handle<WS_WeaponController> weapon;  // on the same object; may be none
    float timeAIattack = 0.0f;

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<WS_AILook>& t);

private:
    void ChooseTarget();
    std::vector<engine::GameObject*> found_;  // kept between frames: the search does not allocate
};

} // namespace game
