#pragma once
// The autopilot: plays the player's part as a person would. It sits on the player
// body and moves the same controls a thumb does: the named virtual stick, look pad
// and buttons of the cross-platform input layer (which the touch bridge InputControl
// turns into its input fields), and the HUD's buttons, pressed as a tap presses them.
// It never calls damage, moves the body or reads what a player could not see: it
// knows the map (the navigation mesh), sees what a ray from the camera reaches and
// hears where the fight is (the live enemies' positions, as gunfire gives them away).
//
// Each frame it looks for a visible enemy (soldiers of the other team, vehicles,
// helicopters), reacts after a delay, turns towards it at a human turn rate with an
// aim error, fires, reloads when empty or out of a fight, zooms at range, takes
// cover when hurt, puts on armour, throws grenades at groups and switches to the
// rocket launcher against vehicles. With nobody in sight it walks to the goal set by
// its planner (AutopilotGoals: bombs, hostages, the extraction point) or, with
// none, towards the nearest live enemy on the mesh.
//
// `skill` (0..1) sets reaction time, aim error, turn rate and grenade use; 0 plays like
// someone who hardly reacts and misses nearly everything.
//
// Per frame it allocates nothing and looks up no names: references and input names
// are resolved in Start, buffers are kept.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/input/Input.h"
#include "engine/physics/components/Physics.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class Button;
class Camera;
class GameObject;
} // namespace engine

namespace kits {
class AISoldier;
class NPCRegistry;
class FPSPlayer;
class PlayerWeapons;
class WeaponBehavior;
class SmoothMouseLook;
} // namespace kits

namespace game {

class Enemy_VahicleController;
class HeliController;
class InGameController;
class InGameUIController;
class InputControl;

enum class AutopilotState {
    Idle = 0,    // nothing to do (no player, no mesh, the level is over)
    Roam = 1,    // walking towards the goal or the heard fight
    Fight = 2,   // an enemy is in sight: aiming and firing
    Cover = 3,   // hurt: out of the enemies' sight, waiting
    Dead = 4,    // the player is dead or restarting
};

class Autopilot : public engine::Component {
public:
    // --- Content ---------------------------------------------------------------------
    float skill = 0.7f;            // 0..1
    int seed = 1;                  // the autopilot's own random sequence (aim error, reactions)
    float sightRange = 120.0f;     // metres the camera's ray looks for enemies
    float coverHealth = 50.0f;     // below these hit points it takes cover
    float crowdHealth = 80.0f; // with this little or less, several enemies in sight send it to cover
    float coverTime = 6.0f;        // seconds it stays in cover at most
    float crowdHitWindow = 1.5f;   // crowded cover only when hit this recently (seconds; 0: any time)
    float keepAwayRange = 24.0f;   // backs away from a target nearer than this while fighting (0: never)
    float zoomRange = 8.0f;        // zooms at targets farther than this
    float goalRadius = 1.5f;       // default arrival radius
    float grenadeRange = 25.0f;    // throws grenades at groups nearer than this
    int grenadeGroup = 3;          // enemies seen together that are worth a grenade
    float rocketRange = 62.0f;     // fires rockets at a moving helicopter nearer than this, leading it
    bool hunt = true;              // with nothing else to do, walk towards live enemies

    // --- Read-outs (registered by name) ------------------------------------------------
    int state = 0;                 // AutopilotState
    std::string stateName = "Idle";
    int kills = 0;                 // enemies this autopilot's target dropped while it fought them
    int deaths = 0;
    int shotsFired = 0;            // shots the weapons in hand fired
    int grenadesThrown = 0;
    int armourUsed = 0;
    int rocketsFired = 0;
    int reloads = 0;
    int unsticks = 0;
    std::string targetName;        // the enemy it aims at ("" when none)
    float targetDistance = 0.0f;

    // --- Planner interface (AutopilotGoals) ---------------------------------------------
    // Walk to `where` until within `radius`; `object`, when set, is followed as it moves
    // (a hostage, a bomb). `urgent` goals are walked to while fighting on the way
    // (a bomb's countdown), others wait until no enemy is in sight.
    void SetGoal(glm::vec3 where, float radius, engine::Handle<engine::GameObject> object = {},
                 bool urgent = false);
    void ClearGoal();
    bool HasGoal() const { return hasGoal_; }
    bool AtGoal() const;
    // Holds (or lets go of) a HUD button, e.g. the bomb's defuse button: the button is
    // pressed as a finger would on it; while held the autopilot stands still.
    void HoldHudButton(engine::Handle<engine::GameObject> button, bool hold);
    // Taps a HUD button once (the objective panel, the result panel), if it is active
    // and interactable; false otherwise.
    bool TapHudButton(engine::Handle<engine::GameObject> button);
    // Whether an enemy is in sight now.
    bool InFight() const { return static_cast<bool>(target_); }
    AutopilotState CurrentState() const { return static_cast<AutopilotState>(state); }

    // --- Lifecycle ---------------------------------------------------------------------
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<Autopilot>& t);

    // Content default of `skill` (from the shipped template), for tests and the driver.
    static constexpr float kDefaultSkill = 0.7f;

private:
    // One enemy seen lately: its body, where it was and when the last ray reached it.
    struct Seen {
        engine::Handle<engine::GameObject> body;
        glm::vec3 aimPoint{0.0f};
        double lastSeen = -1.0;
        bool vehicle = false;
    };
    static constexpr int kMaxSeen = 16;

    void Resolve();
    void FindHudButtons();
    void PutInputBridgeLast();
    float Rand01();
    float RandSigned() { return Rand01() * 2.0f - 1.0f; }

    // Senses: enemies in sight, the heard fight.
    void Look(double now, float dt);
    bool SightTo(const engine::GameObject& body, const glm::vec3& point) const;
    bool Alive(const engine::GameObject& body) const;
    bool IsVehicle(const engine::GameObject& body) const;
    glm::vec3 AimPointOf(const engine::GameObject& body) const;
    void ChooseTarget(double now);
    bool NearestHeardEnemy(glm::vec3& out) const;
    int GroupAround(const glm::vec3& point, float radius) const;

    // Hands: the stick, the look pad and the buttons.
    void Steer(const glm::vec3& towards, float speed);
    void StandStill();
    void TurnTowards(const glm::vec3& point, float dt, float rate);
    void Press(const engine::InputName& button, bool held);
    void ReleaseAll();
    bool TapButton(engine::Button* button);
    void HoldTouch(engine::GameObject* object, bool hold);

    // Behaviour.
    void Fight(double now, float dt);
    bool HostageInLine() const;
    void Walk(double now, float dt, const glm::vec3& destination, bool lookAhead);
    bool PlanTo(const glm::vec3& destination, double now);
    void Unstick(double now);
    bool FindCover(const glm::vec3& threat, glm::vec3& out);
    bool Hidden(const glm::vec3& from, const glm::vec3& to, const engine::GameObject* enemy) const;
    void UseWeapons(double now, bool fighting);
    void ThrowGrenade(double now);
    void SetState(AutopilotState s);
    float GrenadePitchFor(float distance) const;
    bool RocketWorthIt() const;
    bool RocketsLeft() const;
    void BackAway(double now);
    bool RocketShotReady() const;
    glm::vec3 RocketLead(double now, const glm::vec3& eye);
    void CountShots();

    // References (resolved in Start, found again when they went away).
    engine::Handle<kits::FPSPlayer> player_;
    engine::Handle<InputControl> input_;
    engine::Handle<kits::PlayerWeapons> weapons_;
    engine::Handle<kits::SmoothMouseLook> look_;
    engine::Handle<engine::Camera> camera_;
    engine::Handle<InGameController> controller_;
    engine::Handle<kits::NPCRegistry> registry_;
    engine::Handle<engine::Button> armourButton_;
    engine::Handle<engine::Button> rocketButton_;
    engine::Handle<engine::GameObject> grenadeButton_;
    bool bridgeReordered_ = false;
    bool resolved_ = false;

    // Names of the controls, interned once.
    engine::InputName horizontal_{"Horizontal"}, vertical_{"Vertical"};
    engine::InputName lookX_{"Mouse X"}, lookY_{"Mouse Y"};
    engine::InputName fire_{"Fire"}, reload_{"Reload"}, zoom_{"Zoom"}, jump_{"Jump"};
    engine::InputName crouch_{"Crouch"}, next_{"Select Next Weapon"};

    // Kept buffers.
    std::vector<kits::AISoldier*> soldiers_;
    std::vector<engine::GameObject*> vehicles_;
    std::vector<engine::Handle<engine::GameObject>> vehicleBodies_;
    std::vector<Enemy_VahicleController*> trucks_;
    std::vector<HeliController*> helis_;
    std::vector<glm::vec3> path_;
    mutable std::vector<engine::RaycastHit> hits_;
    Seen seen_[kMaxSeen];
    int seenCount_ = 0;
    size_t scanNext_ = 0;

    // Random sequence of its own (aim error, reactions), seeded from `seed` and the game's seed.
    uint64_t rng_ = 0;

    // Aim.
    float aimYaw_ = 0.0f, aimPitch_ = 0.0f;
    glm::vec2 aimError_{0.0f};      // degrees off the target, yaw and pitch
    glm::vec2 aimErrorGoal_{0.0f};
    double aimErrorNext_ = 0.0;
    double targetSince_ = 0.0;
    double reactUntil_ = 0.0;
    double lastShotAt_ = -10.0;
    bool fireHeld_ = false;
    const kits::WeaponBehavior* countedWeapon_ = nullptr;
    int countedShots_ = 0;
    int rocketIndex_ = -1;
    double burstStart_ = 0.0;
    double burstRestUntil_ = 0.0;
    bool wasDead_ = false;

    // Walking.
    glm::vec3 pathGoal_{0.0f};
    size_t pathIndex_ = 0;
    double replanAt_ = 0.0;
    glm::vec3 stuckFrom_{0.0f};
    double stuckCheckAt_ = 0.0;
    double unstickUntil_ = 0.0;
    glm::vec2 unstickStick_{0.0f};
    bool wantsToMove_ = false;

    // Cover and kit.
    glm::vec3 cover_{0.0f};
    double coverUntil_ = 0.0;
    double coverRetryAt_ = 0.0;
    float healthAtCoverEnd_ = 1000.0f;
    float lastHealth_ = 100.0f;
    double hurtAt_ = -10.0;
    double lastFightAt_ = -100.0;
    double grenadeAimAt_ = -100.0;
    double grenadeThrownAt_ = -100.0;
    bool grenadeHeld_ = false;
    double rocketSwitchAt_ = -10.0;
    engine::Handle<engine::GameObject> leadBody_;  // the vehicle whose motion is tracked for a rocket's lead
    glm::vec3 leadFrom_{0.0f}, leadVelocity_{0.0f};
    double leadAt_ = -10.0;
    double leadSince_ = -10.0;
    double nextVehicleScan_ = 0.0;
    double reloadAt_ = -10.0;
    double weaponSwitchAt_ = -10.0;
    float grenadePitch_ = 0.0f;
    bool aimingGrenade_ = false;
    bool holdingHud_ = false;

    // Planner goal.
    bool hasGoal_ = false;
    bool goalUrgent_ = false;
    glm::vec3 goal_{0.0f};
    float goalRadiusNow_ = 1.5f;
    engine::Handle<engine::GameObject> goalObject_;
    engine::Handle<engine::GameObject> heldButton_;
    engine::Handle<engine::GameObject> target_;  // the enemy being fought
    bool targetIsVehicle_ = false;
    glm::vec3 targetPoint_{0.0f};
};

} // namespace game
