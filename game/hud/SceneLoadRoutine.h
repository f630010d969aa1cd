#pragma once
// The loading sequence shared by the HUD's home button and the result and pause
// panels: the soldiers stop attacking, the loading panel shows, and the scene loads
// asynchronously while a filled image follows its progress. A scene that cannot be
// loaded is logged and the panel hidden again, so the player stays on a screen they
// can leave.
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Image;
} // namespace engine

namespace game {

class SceneLoadRoutine {
public:
    static constexpr float kStartDelay = 0.1f;     // real time before the load starts
    static constexpr float kProgressStep = 0.2f;   // real time between progress updates

    // Start it on the component that owns the sequence; the panel and the bar may be
    // none.
    static engine::Routine Run(std::string scene, engine::Handle<engine::GameObject> loadingPanel,
                               engine::Handle<engine::Image> loadingBar);

    // Tells the soldiers to stop attacking through the in-game controller, if there
    // is one; anything it raises is swallowed so the load goes on.
    static void DisableEnemies();
};

} // namespace game
