/*
 * Turns stick, button and navigation input into one set of fields per frame and hands them to the
 * kit. Update first reads the crouch button or advances an automatic walk, then adds stick and
 * walk into one movement, samples the buttons and copies the result last. isAgentMove switches
 * between the two sources: WalkTo sets it after its wait, EndWalk clears it, and while it is set
 * the look axes, crouch, zoom and reload controls are not read. grenadeHold is set outside this
 * sampling and goes out with the next copy.
 */
#include "game/player/InputControl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/navigation/components/NavMeshAgent.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/hud/InGameUIController.h"
#include "game/shell/PrefKeys.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/FPSRigidBodyWalker.h"
#include "kits/fps/FpsInput.h"
#include "kits/fps/SmoothMouseLook.h"
#include "kits/touch/CrossPlatformInput.h"

namespace game {

using kits::CrossPlatformInput;

// The name SetNavMeshAgnetPos is bound to the version that takes a string, so callers by name pass
// an object's name rather than a pointer.
void InputControl::Reflect(engine::TypeBuilder<InputControl>& t) {
    t.Field("crouchHold", &InputControl::crouchHold)
        .Field("moveX", &InputControl::moveX)
        .Field("moveY", &InputControl::moveY)
        .Field("moveXButton", &InputControl::moveXButton)
        .Field("moveYButton", &InputControl::moveYButton)
        .Field("lookX", &InputControl::lookX)
        .Field("lookY", &InputControl::lookY)
        .Field("zoomHold", &InputControl::zoomHold)
        .Field("mouseWheel", &InputControl::mouseWheel)
        .Field("firePress", &InputControl::firePress)
        .Field("zoomPress", &InputControl::zoomPress)
        .Field("reloadPress", &InputControl::reloadPress)
        .Field("fireModePress", &InputControl::fireModePress)
        .Field("proneHold", &InputControl::proneHold)
        .Field("jumpHold", &InputControl::jumpHold)
        .Field("jumpPress", &InputControl::jumpPress)
        .Field("sprintHold", &InputControl::sprintHold)
        .Field("selectNextPress", &InputControl::selectNextPress)
        .Field("grenadeHold", &InputControl::grenadeHold)
        .Field("fireHold", &InputControl::fireHold)
        .Field("deadzone", &InputControl::deadzone)
        .Field("moveInput", &InputControl::moveInput_)
        .Field("FPSPlayerComponent", &InputControl::FPSPlayerComponent)
        .Field("ref_FPSRigidBody", &InputControl::ref_FPSRigidBody)
        .Field("ref_SmoothMouseLook", &InputControl::ref_SmoothMouseLook)
        .Field("ref_InGameUIController", &InputControl::ref_InGameUIController)
        .Field("agent", &InputControl::agent)
        .Field("isAgentMove", &InputControl::isAgentMove)
        .Field("playerLastPos", &InputControl::playerLastPos)
        .Method("GrenadeThrow", &InputControl::GrenadeThrow)
        .Method("SetNavMeshAgnetPos", &InputControl::SetNavMeshAgnetPosByName);
}

void InputControl::Awake() {
    if (!ref_SmoothMouseLook) ref_SmoothMouseLook = engine::FindObjectOfType<kits::SmoothMouseLook>();
}

void InputControl::Start() {
    // A mouse look below this body woke after it; look again once everything is up.
    if (!ref_SmoothMouseLook) ref_SmoothMouseLook = gameObject().GetComponentInChildren<kits::SmoothMouseLook>();
    if (!ref_SmoothMouseLook) ref_SmoothMouseLook = engine::FindObjectOfType<kits::SmoothMouseLook>();
    // These lookups fill only references that were not assigned beforehand. Without an FPSPlayer,
    // Update does nothing beyond releasing the trigger.
    if (!ref_FPSRigidBody) ref_FPSRigidBody = GetComponent<kits::FPSRigidBodyWalker>();
    if (!FPSPlayerComponent) FPSPlayerComponent = GetComponent<kits::FPSPlayer>();
    if (!agent) agent = GetComponent<engine::NavMeshAgent>();
    if (!ref_InGameUIController) ref_InGameUIController = engine::FindObjectOfType<InGameUIController>();
    kitInput_ = GetComponent<kits::FpsInput>();
}

void InputControl::Update() {
    kits::FPSPlayer* player = FPSPlayerComponent.get();
    // The kit's own fireHold is cleared directly, because returning here skips CopyToKit and the
    // kit would otherwise keep the trigger held from the last frame.
    if (!player || player->restarting) {
        fireHold = false;
        if (kits::FpsInput* in = kitInput_.get()) in->fireHold = false;
        return;
    }

    // This has to come before the movement sum, since AdvanceWalk writes moveXButton and
    // moveYButton. If the walk ends in this call, isAgentMove is already false further down, and
    // the look axes are read again in the same frame.
    if (!isAgentMove) crouchHold = CrossPlatformInput::GetButton(crouch_);
    else AdvanceWalk();

    // The movement stick: nothing inside the dead zone, then rescaled so that the
    // edge of the dead zone is 0 and full travel is 1.
    const glm::vec2 stick(CrossPlatformInput::GetAxis(horizontal_), CrossPlatformInput::GetAxis(vertical_));
    const float length = glm::length(stick);
    // With a dead zone of 0.2, a stick at length 0.6 gives (0.6 - 0.2) / 0.8 = 0.5 in the same
    // direction. The tests also prevent both divisions by zero, for a centred stick and for a dead
    // zone of 1, and the negated comparison sends a NaN length to zero as well.
    if (!(length >= deadzone) || length <= 0.0f || deadzone >= 1.0f) moveInput_ = glm::vec2(0.0f);
    else moveInput_ = stick / length * ((length - deadzone) / (1.0f - deadzone));
    // Stick and walk are added, so the player can still push against an automatic walk. The clamp
    // is needed even without one: a stick at (1, 1) with a dead zone of 0.2 rescales to about 1.07
    // on each axis.
    moveX = std::clamp(moveXButton + moveInput_.x, -1.0f, 1.0f);
    moveY = std::clamp(moveYButton + moveInput_.y, -1.0f, 1.0f);

    if (!isAgentMove) {
        lookX = CrossPlatformInput::GetAxis(mouseX_);
        lookY = CrossPlatformInput::GetAxis(mouseY_);
    }

    // The analogue trigger counts as pulled above 0.1. A walk blocks zoom and reload, while fire
    // and jump stay with the player.
    zoomHold = !isAgentMove &&
               (CrossPlatformInput::GetAxisRaw(leftTrigger_) > 0.1f || CrossPlatformInput::GetButton(zoom_));
    mouseWheel = engine::Input::GetAxis(wheel_);
    firePress = CrossPlatformInput::GetButtonDown(fire_);
    zoomPress = !isAgentMove && CrossPlatformInput::GetButtonDown(zoom_);
    reloadPress = !isAgentMove && CrossPlatformInput::GetButtonDown(reload_);
    fireModePress = engine::Input::GetButtonDown(fireMode_);
    proneHold = engine::Input::GetButton(prone_);
    jumpHold = CrossPlatformInput::GetButton(jump_);
    jumpPress = CrossPlatformInput::GetButtonDown(jump_);
    // Moving always sprints; a running automatic walk keeps the sprint it set.
    if (moveInput_ != glm::vec2(0.0f)) sprintHold = true;
    else if (!isAgentMove) sprintHold = false;
    selectNextPress = CrossPlatformInput::GetButtonDown(selectNext_);

    if (kits::FpsInput* in = kitInput_.get()) CopyToKit(*in);
}

// Not every field goes across: mouseWheel, zoomPress, fireModePress, proneHold and jumpHold stay
// on this component. The kit's jump receives the press rather than the hold, so keeping the button
// down does not ask for another jump.
void InputControl::CopyToKit(kits::FpsInput& in) const {
    in.moveX = moveX;
    in.moveY = moveY;
    in.lookX = lookX;
    in.lookY = lookY;
    // The kit fires automatic weapons while its trigger is held; the fire button held
    // is that trigger (auto-fire holds it through fireHold).
    in.fire = CrossPlatformInput::GetButton(fire_);
    in.firePressed = firePress;
    in.reload = reloadPress;
    in.zoom = zoomHold;
    in.crouch = crouchHold;
    in.jump = jumpPress;
    in.sprint = sprintHold;
    in.grenade = grenadeHold;
    in.nextWeapon = selectNextPress;
    in.fireHold = fireHold;
}

// One grenade in stock or the UnlockedAll preference is enough, and a missing store counts as no
// stock. grenadeHold keeps its value between frames, so the release has to arrive as another call
// with false.
void InputControl::GrenadeThrow(bool throwGrenade) {
    WeaponsStoreController* store = WeaponsStoreController::Instance();
    const bool hasGrenade = store && store->GetGrenadeCount() >= 1;
    if (hasGrenade || engine::PlayerPrefs::GetString(PrefKeys::UnlockedAll) == PrefKeys::Values::True) {
        grenadeHold = throwGrenade;
        return;
    }
    grenadeHold = false;
    // Searched again here because the HUD may not have existed yet when Start ran.
    if (!ref_InGameUIController) ref_InGameUIController = engine::FindObjectOfType<InGameUIController>();
    if (InGameUIController* hud = ref_InGameUIController.get()) hud->OpenGrenadeVideoPanel();
}

void InputControl::SetNavMeshAgnetPosByName(const std::string& target) {
    if (engine::GameObject* obj = engine::GameObject::Find(target)) SetNavMeshAgnetPos(obj);
}

void InputControl::SetNavMeshAgnetPos(engine::GameObject* targetPos) {
    if (!targetPos) return;
    StartCoroutine(WalkTo(targetPos));
}

engine::Routine InputControl::WalkTo(engine::Handle<engine::GameObject> target) {
    engine::Debug::Log("UpperBodySetNavMeshAgent");
    // A request for the same target as the previous one ends here, so repeated calls neither plan
    // the path again nor start a second wait.
    if (target == playerLastPos) co_return;
    engine::Debug::Log("InBodySetNavMeshAgent");
    playerLastPos = target;
    engine::NavMeshAgent* nav = agent.get();
    if (!nav || !target) co_return;
    // The agent plans now and stands until the wait is over, so that it does not run
    // ahead of the body it steers.
    nav->SetEnabled(true);
    nav->SetStopped(true);
    nav->SetDestination(target->transform().position());
    // isAgentMove is set only after this wait, so the player keeps full control during that
    // second. The agent's handle is resolved again afterwards, since the agent may be gone by
    // then.
    co_await engine::WaitForSeconds(1.0f);
    isAgentMove = true;
    sprintHold = true;
    if (engine::NavMeshAgent* a = agent.get()) a->SetStopped(false);
}

void InputControl::AdvanceWalk() {
    engine::NavMeshAgent* nav = agent.get();
    // The walk goes on while the agent is active and more than 1 unit from its destination. A
    // missing or disabled agent also falls through to EndWalk, so the controls held back by the
    // walk are given back.
    if (nav && nav->isActiveAndEnabled() && nav->remainingDistance() > 1.0f) {
        // The agent's wish, in the player's own frame, drives the stick and the view.
        const glm::vec3 local = glm::inverse(transform().rotation()) * nav->desiredVelocity();
        // Local x is sideways and local z is forward, matching moveX and moveY. These are speeds,
        // not stick positions: with the stick centred, a local z of 3.5 becomes a moveY of 1
        // through the clamp in Update.
        moveXButton = local.x;
        moveYButton = local.z;
        lookX = local.x;
        lookY = local.y;
        if (kits::FPSRigidBodyWalker* walker = ref_FPSRigidBody.get()) walker->SetSprintActive(true);
        if (kits::SmoothMouseLook* look = ref_SmoothMouseLook.get()) look->SetSensitivity(kWalkLookSensitivity);
        return;
    }
    EndWalk();
}

// Undoes what the walk changed, including the look sensitivity, which comes back from the stored
// preference. sprintHold is left to Update, which clears it later in the same frame if the stick
// is centred.
void InputControl::EndWalk() {
    if (engine::NavMeshAgent* nav = agent.get()) {
        nav->SetStopped(true);
        nav->SetEnabled(false);
    }
    // Without this reset, the agent's last velocity would be added to the stick in every later
    // frame and the player would keep moving.
    moveXButton = moveYButton = 0.0f;
    isAgentMove = false;
    crouchHold = true;
    if (kits::FPSRigidBodyWalker* walker = ref_FPSRigidBody.get()) walker->SetSprintActive(false);
    if (kits::SmoothMouseLook* look = ref_SmoothMouseLook.get())
        look->SetSensitivity(engine::PlayerPrefs::GetFloat(PrefKeys::Sensitivity));
}

} // namespace game
