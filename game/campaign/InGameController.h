#pragma once
// The one controller of a play scene. When the scene starts it copies the selected
// mission and level from the catalogue, builds the level from its template ("Mission_"
// followed by the level number counted from 1), places the player, prepares the
// player's weapons from the inventory and opens the objective on the HUD. While the
// mission runs it owns the player-side state (armour, auto-fire, the rocket launcher
// button, the enemy and timer read-outs), and it is the one place where a mission
// ends: the first of MissionComplete and LevelFailed counts, the second does nothing.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/ProcessState.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Camera;
class CanvasGroup;
class GameObject;
class Image;
class Text;
} // namespace engine

namespace kits {
class FPSPlayer;
class NPCRegistry;
class PlayerWeapons;
} // namespace kits

namespace game {

class BombController;
class InGameUIController;
class InputControl;
class SoldierStats;
class TDM_Manager;
class _LevelManager;

class InGameController : public engine::Component {
public:
    // --- References (content) ----------------------------------------------------
    engine::Handle<engine::GameObject> Player;                  // the first-person player body
    std::vector<engine::Handle<engine::Camera>> PlayerCameras;  // 0: world camera, 1: weapon camera
    engine::Handle<engine::CanvasGroup> GameControls;           // on-screen controls
    engine::Handle<engine::GameObject> KitCanvas;               // the kit's own HUD canvas
    engine::Handle<engine::GameObject> pauseBtn;
    engine::Handle<engine::GameObject> BeginGamePanel;          // begin button of levels that show their target
    engine::Handle<engine::GameObject> RPGButton;               // rocket launcher button (pulses while offered)
    engine::Handle<engine::Image> targetCounter;                // campaign read-out: killed / in the level
    engine::Handle<engine::Text> EnemyLeftText;
    engine::Handle<engine::Image> killCounter;                  // deathmatch read-out of the kill objective
    engine::Handle<engine::Text> tDM_TotalKillAllowed;
    engine::Handle<engine::GameObject> TimeObject;              // bomb countdown, hidden until written
    engine::Handle<engine::Text> TimerText;
    engine::Handle<kits::NPCRegistry> NPCMgr;                   // found in the scene when not set
    engine::Handle<InGameUIController> ref_InGameUIController;  // found in the scene when not set
    engine::Handle<kits::PlayerWeapons> ref_PlayerWeapon;       // found in the scene when not set
    // The deathmatch records, cleared when the scene starts; the arena's own records
    // join them when the arena is built.
    std::vector<engine::Handle<SoldierStats>> allSoldierStats;

    // --- State --------------------------------------------------------------------
    std::string SelectedMission;  // the catalogue's selected mission at scene start
    int levelNo = 0;              // the catalogue's SelectedLevel at scene start (from 0)
    engine::Handle<_LevelManager> _levelManager;
    engine::Handle<TDM_Manager> _tdmManager;
    engine::Handle<BombController> selectedBombController;  // the bomb the player last touched
    std::vector<engine::Handle<engine::GameObject>> UnlockedWeapons;  // the weapons cycled through
    std::vector<int> UnlockedWeaponsIndex;                            // their indices in the kit's list
    bool isMissionComplete = false;
    bool isGameOver = false;
    bool isAutoFire = false;
    bool isArmorActive = false;

    // The running scene is a deathmatch; kept across scene loads, written only by the set-up.
    static inline engine::Static<bool> isTDM{false};
    static inline engine::Static<engine::Handle<InGameController>> _Instance{{}};

    // The registered controller, else the first active one in the scene (which then
    // becomes the registered one); null when there is none.
    static InGameController* Instance();
    // The scene's HUD: the controller's own, or any loaded one when there is no controller.
    static InGameUIController* FindHud();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // --- Operations (callable by name) ----------------------------------------------
    void SetInitialReference();
    void MissionComplete();
    void LevelFailed();
    void DisableAllEnemies();
    void StartGameLevel();
    void ShowTargetBeforeStart();
    void BeginGameBtnPressed();
    void SkipOrLoadLevelAfterCutScene();
    void ShowPauseButton(bool isShow);
    void IsOnKitCanvas(bool isOn);
    void ShowRPGButton(bool isShow);
    void SetTotalRPGForCurrentWave(int ammo);
    void PlayerRPGPressed();
    void SwitcherRPGToWeapon();
    void NextWeapon();
    void AddAllWeapons();
    void ActivateArmor();
    void DeActivateArmor();
    void UpdateTotalEnemyText(int targets);
    void UpdateTimerText(const std::string& t_time);
    void CallEventBombDifuse(bool isTodefuse);
    void GiveKillerCount(const std::string& killerName);
    void SetPlayerDeadReferences();
    void ActiveLastPlayerWeapon();
    void DisableWhileLoad();
    bool CheckIfNotAdded(const std::string& weaponName) const;
    void SetPlayerWeapon();
    void AllUnlockedWeapons();
    void OverridePlayerWeapon(const std::string& weaponName);

    // Template names of a level and of a deathmatch arena.
    static std::string LevelTemplateName(int levelNo);
    static std::string ArenaTemplateName(const std::string& difficulty);

    static void Reflect(engine::TypeBuilder<InGameController>& t);

private:
    // The campaign and the deathmatch build their level from a template; other
    // missions (the bonus levels) play the level their scene carries.
    bool BuildsItsOwnLevel() const;
    // Places the player, sets the level up, opens the objective and writes the read-out.
    void TakeLevel();
    // Takes the arena's match manager and records, places the player at a spawn point,
    // writes the kill objective and puts the arena's board rows into the HUD's board.
    void TakeArena();
    // A deathmatch that cannot be played: the message on the kill read-out and the
    // pause button (with its way home) shown.
    void ArenaProblem(const std::string& text);
    // The level's required start weapon, if it names one.
    void OverrideForLevel();
    // Once-only end of the mission; false when it had already ended.
    bool EndOnce(bool& flag);
    // Level complete (true) or failed analytics through the ad orchestrator.
    void ReportLevelEnd(bool complete);
    // Stops the inventory's routines and takes the weapon at that kit index in hand.
    void SelectKitWeapon(int index);
    int FirstActiveWeapon() const;
    int FirstWeaponNamed(const std::string& name) const;
    void AppendWeapon(int index);
    // The rocket button's pulse, on while the launcher is offered and not in hand.
    void SetRocketPulse(bool on);

    engine::Handle<engine::GameObject> simpleLevel;  // the level built from its template
    engine::Handle<engine::GameObject> TDM;          // the deathmatch arena built from its template
    int totalEnemyPerLevel = 0;
    int lastWeaponIndex = 1;
    int currentWeaponIndex = 0;
    bool isCurrentWeaponSet = false;
    bool isRPGLoaded = false;
    bool isAllEnemyRemoved = false;
    std::vector<float> PreviousCamValue{0.0f, 0.0f};
    // The player's body and input bridge, for auto-fire each frame.
    engine::Handle<kits::FPSPlayer> playerBody_;
    engine::Handle<InputControl> playerInput_;
};

} // namespace game
