#pragma once
// The intro cut-scene of a level scene: its own camera flies a path with captions
// while the level waits behind it. A player who has seen a cut-scene before
// ("isCutScenePlayed" is "True") gets the skip button after 5 s; anyone else
// watches the whole of it, and play starts after 53 s. The hand-over
// (StartGamePlay, the scheduled call or the skip button) happens once.
//
// While it plays the player's body is hidden and the camera distances are saved
// (the in-game controller's ShowTargetBeforeStart), and the HUD's controls,
// objective and the kit's canvas are put away; the hand-over gives them back
// through the controller's SkipOrLoadLevelAfterCutScene, which keeps the level it
// built at scene start.
//
//   {"type": "CutSceneManager", "skipButton": "CutScene/Canvas/Skip"}
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
}

namespace game {

class CutSceneManager : public engine::Component {
public:
    engine::Handle<engine::GameObject> skipButton;  // hidden until shown

    static constexpr float kSkipButtonDelay = 5.0f;   // seconds of game time
    static constexpr float kCutSceneLength = 53.0f;   // seconds of game time
    static constexpr float kRemoveDelay = 2.0f;

    void Awake() override;
    void Start() override;

    // --- Operations (callable by name) ----------------------------------------------
    void SkipButtonShow();
    void StartGamePlay();

    bool GamePlayCalled() const { return isGamePlayCalled; }

    static void Reflect(engine::TypeBuilder<CutSceneManager>& t);

private:
    bool isGamePlayCalled = false;
};

} // namespace game
