#pragma once
// The in-game HUD of a mission or deathmatch scene: types the objective out before
// play, opens the pause panel, toggles auto-fire, applies armour and shows its
// points, shows the grenade count and the grenade video offer, shows the progress
// bar of timed objectives, runs the end sequences that create the result panels,
// shows the deathmatch result board and loads the main menu behind a progress bar.
//
// What the play scene sets on it (every reference is optional; a missing one is
// skipped):
//   objectivePanel, objectiveText (Text), objectiveBtn   objective before play;
//       objectiveBtn's Button calls TAPTOPlay
//   AutoFireObjects [off, on]                            auto-fire indicators; the
//       toggle's Button calls IsAutoFire
//   ArmorHealthObject, ArmorHealthText (Text), totalArmorText (Text)
//       armour bar and stock; the armour Button calls ApplyArmor
//   Canvas_Ref                                            canvas the panels go under
//   JoyStick                                              movement joystick
//   GrandeCount (Text)                                    grenades left; the grenade
//       Button calls GrenadeThrow(true) on press
//   GrenadeVideoPanel > VideoPanelRoot, VideoNotAvaiblePanel, VideoSuccessfulPanle
//       the video offer; its buttons call WatchVideoToGetGrenade and
//       ResumeGameAfterVideo
//   HostageRescue, rescueSlider (Slider)                  objective progress bar
//   DefuseBombButton                                      bomb-defuse button
//   TDM_Result, TDM_ResultStatus (Image), victory, defeat, tie (sprites),
//   playerTeamKillText, enemyTeamKillText, playerTeamKillTextOnResultPage,
//   enemyTeamKillTextOnResultPage (Text)                  deathmatch read-outs
//   loadingPanel, loadingBar (Image, filled)              shown while a scene loads
//   FPSPlayerComponent, ref_SmoothMouseLook               found in the scene if unset
// The pause button calls pauseClicked; a home button calls Home.
#include <array>
#include <string>
#include <vector>

#include "engine/assets/SpriteCodec.h"
#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Image;
class Slider;
class Text;
} // namespace engine

namespace kits {
class FPSPlayer;
class SmoothMouseLook;
} // namespace kits

namespace game {

class InputControl;

class InGameUIController : public engine::Component {
public:
    engine::Handle<engine::GameObject> objectivePanel;
    engine::Handle<engine::Text> objectiveText;
    engine::Handle<engine::GameObject> objectiveBtn;
    std::vector<engine::Handle<engine::GameObject>> AutoFireObjects;  // [0] off, [1] on
    engine::Handle<engine::GameObject> ArmorHealthObject;
    engine::Handle<engine::Text> ArmorHealthText;
    engine::Handle<engine::Text> totalArmorText;
    engine::Handle<engine::GameObject> Canvas_Ref;
    engine::Handle<engine::GameObject> JoyStick;
    engine::Handle<kits::FPSPlayer> FPSPlayerComponent;
    engine::Handle<kits::SmoothMouseLook> ref_SmoothMouseLook;
    engine::Handle<engine::Text> GrandeCount;
    engine::Handle<engine::GameObject> GrenadeVideoPanel;
    engine::Handle<engine::GameObject> VideoPanelRoot;
    engine::Handle<engine::GameObject> VideoNotAvaiblePanel;
    engine::Handle<engine::GameObject> VideoSuccessfulPanle;
    engine::Handle<engine::GameObject> HostageRescue;
    engine::Handle<engine::Slider> rescueSlider;
    engine::Handle<engine::GameObject> DefuseBombButton;
    engine::Handle<engine::Image> TDM_Result;
    engine::Handle<engine::Image> TDM_ResultStatus;
    const engine::Sprite* victory = nullptr;
    const engine::Sprite* defeat = nullptr;
    const engine::Sprite* tie = nullptr;
    engine::Handle<engine::Text> playerTeamKillText;
    engine::Handle<engine::Text> enemyTeamKillText;
    engine::Handle<engine::Text> playerTeamKillTextOnResultPage;
    engine::Handle<engine::Text> enemyTeamKillTextOnResultPage;
    engine::Handle<engine::Image> loadingBar;
    engine::Handle<engine::GameObject> loadingPanel;

    void Start() override;

    // --- Called by the in-game controller and the objectives ---------------------
    void WaitForTap();
    void DisableWaitForTap();
    void SetAutoFireOnStart();
    // End sequences; the in-game controller runs them as its own routines. Bound by
    // name as "MissionCompleted" and "LevelFailed" (they start the routine on the
    // in-game controller, or on the HUD when there is none).
    engine::Routine MissionCompleted();
    engine::Routine LevelFailed();
    void DeActivateArmor();
    void ResouceBar(bool isActive, float value);
    // Shows or hides the bomb-defuse button (touching a bomb, leaving it, defusing it).
    void ShowDefuseButton(bool isShow);
    void TDM_ShowStats(bool isPlayerWins, bool isEnemyWins, bool isMatchTie);
    void UpdateArmorHealth(float hitPoints);
    void OpenGrenadeVideoPanel();
    void UpdateGrenadeText();
    void OpenVideoSuccessful();

    // --- Buttons ------------------------------------------------------------------
    void pauseClicked();
    void PauseMenu();  // the delayed call of an early pause
    void TAPTOPlay();
    void IsAutoFire();
    void ApplyArmor();
    void GrenadeThrow(bool throwGrenade);
    void WatchVideoToGetGrenade();
    void ResumeGameAfterVideo();
    void Home();
    void DistroyThis();

    // Read-only views for other components and tests.
    engine::GameObject* CurrentPanel() const { return currentPanel.get(); }
    InputControl* InputControlComponent() const;

    static void Reflect(engine::TypeBuilder<InGameUIController>& t);

private:
    // Creates a panel template under Canvas_Ref and keeps it as currentPanel.
    engine::GameObject* CreatePanel(const engine::Resources::Name& name);
    engine::Routine TypeObjective(std::string text);
    engine::Routine SettleTimer();
    engine::Routine LoadingScene();
    // Shared tail of both end sequences.
    void ShowResult(const char* status);
    // Bound entry points of the end sequences, and the component they run on: the
    // in-game controller, else the HUD itself.
    void StartMissionCompleted();
    void StartLevelFailed();
    engine::Component& SequenceOwner();

    engine::Handle<engine::GameObject> currentPanel;
    engine::Handle<InputControl> fpsInputControlComponent;
    bool waitForSceneToLoadComplete = false;
    bool isPausePressOnStart = false;
    bool ifNotLoading = false;
};

} // namespace game
