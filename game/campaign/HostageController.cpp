/*
 * Keeps the state of one special target: contact time builds up towards a rescue, damage runs down
 * towards death, and either end is reported to the mission through InGameController and its level
 * manager. PlayerEnterToRescue is meant to be called again for each step of contact and once with
 * false when contact ends. Both ends leave the object in the scene for a few seconds, so the
 * isDead and HostageRescue flags stop calls that still arrive from counting again.
 */
#include "game/campaign/HostageController.h"

#include "engine/animation/Animator.h"
#include "engine/app/TraceLog.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/time/Time.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/_LevelManager.h"
#include "game/hud/InGameUIController.h"

namespace game {

namespace {

// Accepts a null controller, so callers can pass the result of Instance() unchecked and test only
// the HUD.
InGameUIController* HostageHud(InGameController* controller) {
    return controller ? controller->ref_InGameUIController.get() : nullptr;
}

} // namespace

void HostageController::Reflect(engine::TypeBuilder<HostageController>& t) {
    t.Field("Anim", &HostageController::Anim)
        .Field("isHostage", &HostageController::isHostage)
        .Field("isToKill", &HostageController::isToKill)
        .Field("CanSaveFist", &HostageController::CanSaveFist)
        .Field("StayTime", &HostageController::StayTime)
        .Field("Health", &HostageController::Health)
        .Field("tempStay", &HostageController::tempStay)
        .Field("isDead", &HostageController::isDead)
        .Field("HostageRescue", &HostageController::HostageRescue)
        .Method("PlayerEnterToRescue", &HostageController::PlayerEnterToRescue)
        .Method("GetDamage", &HostageController::GetDamage);
}

void HostageController::Awake() {
    // An Animator already set in the level data is kept; the searches only fill an empty handle.
    if (!Anim) Anim = GetComponent<engine::Animator>();
    if (!Anim) Anim = gameObject().GetComponentInChildren<engine::Animator>();
    if (isToKill)
        if (engine::Animator* anim = Anim.get()) anim->SetBool("Idle", true);
}

void HostageController::PlayerEnterToRescue(bool isRescue) {
    if (!isHostage || isDead || HostageRescue) return;
    InGameController* controller = InGameController::Instance();
    if (!isRescue) {
        // Time does not carry over between contacts: leaving after 2 of 3 seconds starts the next
        // attempt at 0.
        tempStay = 0.0f;
        if (InGameUIController* hud = HostageHud(controller)) hud->ResouceBar(false, 0.0f);
        return;
    }
    _LevelManager* level = controller ? controller->_levelManager.get() : nullptr;
    // Normally the guards must be (almost) all down before a hostage can be taken out.
    if (!CanSaveFist && level && level->GetTotalEnemyLeft() >= 2) return;
    // Reached only when the guard rule allows it, so time spent beside the hostage earlier does
    // not count. With a StayTime of 3 and 0.02 s per call, the rescue takes about 150 calls.
    tempStay += engine::Time::deltaTime();
    if (InGameUIController* hud = HostageHud(controller)) hud->ResouceBar(true, tempStay);
    if (tempStay < StayTime) return;

    if (InGameUIController* hud = HostageHud(controller)) hud->ResouceBar(false, 0.0f);
    // Set before the rewards because contact can go on during the removal delay; the test at the
    // top then turns those calls away.
    HostageRescue = true;
    engine::TraceLog::Event("hostage_rescued", {{"name", gameObject().name()}});
    if (level) {
        level->currentLevel.totalSpecialTask -= 1;
        // A level with two special tasks goes from 2 to 1 here and plays on; the next one brings
        // it to 0 and wins.
        if (level->currentLevel.totalSpecialTask <= 0) {
            controller->MissionComplete();
            controller->DisableAllEnemies();
        }
    }
    if (engine::Animator* anim = Anim.get()) anim->SetTrigger("ThankFull");
    engine::Destroy(&gameObject(), kRescuedRemoveDelay);
}

void HostageController::GetDamage(float damage) {
    if (isDead) return;
    Health -= damage;
    // Exactly zero counts as dead: 50 health and one hit of 50 ends here, while 49 leaves 1 and
    // returns.
    if (Health > 0.0f) return;
    isDead = true;
    engine::TraceLog::Event("special_target_dead", {{"name", gameObject().name()}, {"hostage", isHostage}});
    if (engine::Animator* anim = Anim.get()) anim->SetTrigger("Die");
    InGameController* controller = InGameController::Instance();
    if (isHostage) {
        // A hostage killed can no longer be brought out: the mission is lost. Counting
        // it as a special task done would let the player win by shooting hostages.
        tempStay = 0.0f;
        if (InGameUIController* hud = HostageHud(controller)) hud->ResouceBar(false, 0.0f);
        if (controller) controller->LevelFailed();
    } else if (_LevelManager* level = controller ? controller->_levelManager.get() : nullptr) {
        // The task count is read after the kill is reported, so the test sees any change the level
        // makes to it in that call.
        level->EnemyDead(true);
        if (level->currentLevel.totalSpecialTask <= 0) controller->DisableAllEnemies();
    }
    engine::Destroy(&gameObject(), kDeadRemoveDelay);
}

void HostageController::TakeDamage(const kits::DamageInfo& damage) { GetDamage(damage.amount); }

} // namespace game
