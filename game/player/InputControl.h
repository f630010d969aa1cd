#pragma once
// The bridge from the on-screen controls to the first-person kit: each frame it reads
// the touch kit's named axes, the cross-platform layer's named buttons and a few of
// the engine's own input names, applies the movement stick's dead zone, keeps the
// plain input fields below and copies them into the kit's FpsInput on the same object.
// It also gates grenade throws on the grenade stock, and walks the player to a point
// with the navigation agent on its object (SetNavMeshAgnetPos).
//
// Auto-fire: the game's aim hook holds `fireHold`; this component copies it to the
// kit every frame and forces it off while the player is missing or restarting.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/input/Input.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
class NavMeshAgent;
} // namespace engine

namespace kits {
class FPSPlayer;
class FPSRigidBodyWalker;
class FpsInput;
class SmoothMouseLook;
} // namespace kits

namespace game {

class InGameUIController;

class InputControl : public engine::Component {
public:
    // Input state, written each frame (the kit reads it through FpsInput).
    bool crouchHold = false;
    float moveX = 0.0f, moveY = 0.0f;
    float moveXButton = 0.0f, moveYButton = 0.0f;  // the automatic walk's share
    float lookX = 0.0f, lookY = 0.0f;
    bool zoomHold = false;
    float mouseWheel = 0.0f;
    bool firePress = false;
    bool zoomPress = false, reloadPress = false;
    bool fireModePress = false;
    bool proneHold = false;
    bool jumpHold = false, jumpPress = false;
    bool sprintHold = false;
    bool selectNextPress = false;
    bool grenadeHold = false;
    bool fireHold = false;
    float deadzone = 0.2f;

    // References (taken from the own object or found in the scene when not set).
    engine::Handle<kits::FPSPlayer> FPSPlayerComponent;
    engine::Handle<kits::FPSRigidBodyWalker> ref_FPSRigidBody;
    engine::Handle<kits::SmoothMouseLook> ref_SmoothMouseLook;
    engine::Handle<InGameUIController> ref_InGameUIController;
    engine::Handle<engine::NavMeshAgent> agent;
    bool isAgentMove = false;
    engine::Handle<engine::GameObject> playerLastPos;

    // Look sensitivity while an automatic walk turns the view.
    static constexpr float kWalkLookSensitivity = 6.0f;

    // The HUD's grenade button: hold the throw when a grenade may be thrown, else open
    // the offer to watch a video for grenades.
    void GrenadeThrow(bool throwGrenade);
    // Walks the player to the target with the navigation agent (a routine).
    void SetNavMeshAgnetPos(engine::GameObject* targetPos);
    // The same for the object at this path or name (scripts and buttons); an unknown
    // name does nothing.
    void SetNavMeshAgnetPosByName(const std::string& target);

    glm::vec2 moveInput() const { return moveInput_; }

    void Awake() override;
    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<InputControl>& t);

private:
    engine::Routine WalkTo(engine::Handle<engine::GameObject> target);
    void AdvanceWalk();
    void EndWalk();
    void CopyToKit(kits::FpsInput& in) const;

    glm::vec2 moveInput_{0.0f};
    engine::Handle<kits::FpsInput> kitInput_;

    // Names read every frame, interned once.
    engine::InputName horizontal_{"Horizontal"}, vertical_{"Vertical"};
    engine::InputName mouseX_{"Mouse X"}, mouseY_{"Mouse Y"};
    engine::InputName crouch_{"Crouch"}, zoom_{"Zoom"}, leftTrigger_{"Xbox L Trigger"};
    engine::InputName wheel_{"Mouse Scroll Wheel"}, fire_{"Fire"}, reload_{"Reload"};
    engine::InputName fireMode_{"Fire Mode"}, prone_{"Prone"}, jump_{"Jump"};
    engine::InputName selectNext_{"Select Next Weapon"};
};

} // namespace game
