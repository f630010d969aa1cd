#pragma once
// The component of the pause, mission-completed and mission-failed panels. On the
// result panels it pays the mission's cash and experience into the wallet first and
// then counts kills, cash and remaining health up on screen, so leaving the panel
// (or the process ending) mid count-up never loses or doubles a reward. On every
// panel it offers resume, replay, next level and home; on the pause panel the
// look-sensitivity slider. Which of these a panel shows is its layout's choice.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Image;
class Slider;
class Text;
} // namespace engine

namespace game {

class InGameUIController;

class BaseUI : public engine::Component {
public:
    engine::Handle<engine::Text> TotalKillText;
    engine::Handle<engine::Text> TotalRewardText;
    engine::Handle<engine::Text> AccuracyText;
    engine::Handle<engine::Slider> SensitivityBar;  // pause panel
    engine::Handle<engine::GameObject> LoadingPanle;
    engine::Handle<engine::Image> loadingBar;

    void Awake() override;
    void Start() override;

    // The result routine; MissionStatus is "Complete" or "Failed". The HUD starts it
    // on itself right after creating the panel. Bound by name as "GameStatusUI"
    // (starts it on the HUD, or on the panel when there is no HUD).
    engine::Routine GameStatusUI(std::string MissionStatus);

    void Resume();
    void Replay();
    void Home();
    void LoadNextLevel();
    void CHANGESensitivity();
    void PlayHitSound();
    void PlaytypeSound();
    void ShowRewardSecuessPopUp();

    // Whether this panel has paid its reward (at most once), and what it paid.
    bool rewardPaid() const { return rewardPaid_; }
    int paidCoins() const { return paidCoins_; }
    int paidXp() const { return paidXp_; }

    static void Reflect(engine::TypeBuilder<BaseUI>& t);

private:
    void StartGameStatusUI(const std::string& MissionStatus);
    // Pays totalReward and totalXp into the wallet, once per panel.
    void PayReward();
    // One frame of a count-up: while tempNum is below `target`, adds `step` and shows
    // the rounded running value in `label`; false once the target is reached.
    bool CountStep(const engine::Handle<engine::Text>& label, float target, float step);
    // Replay, home and next level: the shared loading sequence, once per panel.
    void LoadScene(const std::string& scene);

    engine::Handle<InGameUIController> ref_InGameUIController;
    float totalKill = 0.0f;
    float totalReward = 0.0f;
    float totalXp = 0.0f;
    float tempNum = 0.0f;
    bool rewardPaid_ = false;
    int paidCoins_ = 0;
    int paidXp_ = 0;
    engine::Coroutine loadingRoutine_;
};

} // namespace game
