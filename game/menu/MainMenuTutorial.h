#pragma once
// The first-run walk through the main menu: a tutorial panel and one highlight per
// step, shown one at a time, for a new player.
// Also grants everything at once (no ads, 10000 cash, every weapon) for a video.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace game {

class MainMenuTutorial : public engine::Component {
public:
    static constexpr int kUnlockAllCash = 10000;

    engine::Handle<engine::GameObject> TutorialPanel;
    std::vector<engine::Handle<engine::GameObject>> AllButtons;  // the step highlights, in order

    void Start() override;

    // Next step; the last step stays shown.
    void ShowNextStep();
    void DisableAll();
    void ForVideoUnlockAll();
    // Shown for a player with no weapon equipped ("NON") or without experience yet.
    bool IsNewPlayer() const;

    int stepIndex() const { return index; }

    static void Reflect(engine::TypeBuilder<MainMenuTutorial>& t);

private:
    engine::Routine StepRoutine();

    int index = 0;
};

} // namespace game
