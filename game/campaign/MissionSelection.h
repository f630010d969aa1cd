#pragma once
// The small screen of the "LevelSelection" scene: start the survival scene behind a
// loading bar, open the level selection scene, or go back to the main menu.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Slider;
}

namespace game {

class MissionSelection : public engine::Component {
public:
    engine::Handle<engine::GameObject> loadingPanel;
    engine::Handle<engine::Slider> LoadingBar;

    void LoadSurvivalMode();
    void LoadLevelMode();
    void BackClicked();

    static void Reflect(engine::TypeBuilder<MissionSelection>& t);

private:
    engine::Routine LoadingRoutine();
    engine::Coroutine loading_;
};

} // namespace game
