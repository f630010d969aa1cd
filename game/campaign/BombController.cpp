/*
 * Runs a bomb's countdown and the hold that defuses it, both advanced one frame at a time from
 * Update. The countdown step comes first, so when time runs out in the very frame a hold would
 * complete, the bomb detonates. Detonate and Defused both set statusOfThisObject, and that one
 * flag stops the countdown and turns away further holding. Each then reports through the shared
 * InGameController: a failed level, or one special task fewer on the level's count.
 */
#include "game/campaign/BombController.h"

#include <cmath>

#include "engine/app/TraceLog.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/time/Time.h"
#include "game/campaign/ExplosionActivator.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/_LevelManager.h"
#include "game/hud/InGameUIController.h"
#include "kits/fps/ExplosiveObject.h"

namespace game {

namespace {

const char* const kFinishedText = "00+00";

InGameUIController* BombHud(InGameController* controller) {
    return controller ? controller->ref_InGameUIController.get() : nullptr;
}

// Whole numbers of the read-out, written without decimals.
void AppendWhole(std::string& out, float value) { out += std::to_string(static_cast<long long>(value)); }

} // namespace

void BombController::Reflect(engine::TypeBuilder<BombController>& t) {
    t.Field("totalTimeToDefuse", &BombController::totalTimeToDefuse)
        .Field("MainBombObject", &BombController::MainBombObject)
        .Field("allBombSpots", &BombController::allBombSpots)
        .Field("StayTime", &BombController::StayTime)
        .Field("tempStay", &BombController::tempStay)
        .Field("isStartDefusing", &BombController::isStartDefusing)
        .Field("statusOfThisObject", &BombController::statusOfThisObject)
        .Field("isdefused", &BombController::isdefused)
        .Field("minutes", &BombController::minutes)
        .Field("seconds", &BombController::seconds)
        .Field("tempTimeText", &BombController::tempTimeText)
        .Field("partSys", &BombController::partSys)
        .Method("GetTotalTimeToDefuse", &BombController::GetTotalTimeToDefuse)
        .Method("PlayerEnterToDefuse", &BombController::PlayerEnterToDefuse);
}

// Minutes are floored before seconds are rounded, so a rounded-up 60 is not carried: 119.7 splits
// into 1 and 59.7 and reads "01:60". The test below is written as a negation so that NaN becomes
// zero too.
std::string BombController::TimeText(float t) {
    // A countdown that ran past zero in its last frame reads zero, not "0-1:00".
    if (!(t > 0.0f)) t = 0.0f;
    // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
    const float m = std::nearbyint(std::floor(t / 60.0f));
    const float s = std::nearbyint(std::fmod(t, 60.0f));
    std::string text;
    if (m < 10.0f) text += '0';
    AppendWhole(text, m);
    // Padding goes by the rounded value: 9.6 seconds has become 10 and gets no extra zero.
    text += s < 10.0f ? ":0" : ":";
    AppendWhole(text, s);
    return text;
}

void BombController::Update() {
    if (!statusOfThisObject) {
        // In the frame of detonation this still returns "00:00"; from the next frame on the
        // finished flag keeps this bomb from writing to the timer.
        const std::string text = GetTotalTimeToDefuse();
        if (InGameController* controller = InGameController::Instance()) controller->UpdateTimerText(text);
    }
    // Clearing the flag alone leaves tempStay where it was; PlayerEnterToDefuse(false) is what
    // resets it.
    if (isStartDefusing) PlayerEnterToDefuse(true);
}

std::string BombController::GetTotalTimeToDefuse() {
    InGameController* controller = InGameController::Instance();
    // A won mission freezes the countdown, so a bomb left over cannot fail the level afterwards.
    if ((controller && controller->isMissionComplete) || statusOfThisObject) {
        tempTimeText = kFinishedText;
        return tempTimeText;
    }
    totalTimeToDefuse -= engine::Time::deltaTime();
    const float t = totalTimeToDefuse;
    const float shown = t > 0.0f ? t : 0.0f;
    minutes = std::nearbyint(std::floor(shown / 60.0f));
    seconds = std::nearbyint(std::fmod(shown, 60.0f));
    tempTimeText = TimeText(t);
    if (t <= 0.0f) Detonate();
    return tempTimeText;
}

void BombController::Detonate() {
    // Set before the calls below, so that a countdown or hold step reached through them returns
    // early instead of detonating again.
    statusOfThisObject = true;
    engine::TraceLog::Event("bomb_detonated", {{"name", gameObject().name()}});
    if (engine::GameObject* blast = MainBombObject.get()) {
        blast->SetActive(true);
        if (engine::ParticleSystem* last = ExplosionActivator::BurstChildren(*blast)) partSys = last;
    }
    for (const auto& spot : allBombSpots) {
        engine::GameObject* charge = spot.get();
        if (!charge) continue;
        if (auto* explosive = charge->GetComponent<kits::ExplosiveObject>()) explosive->Detonate();
    }
    if (InGameController* controller = InGameController::Instance()) {
        controller->DisableAllEnemies();
        controller->LevelFailed();
    }
}

void BombController::PlayerEnterToDefuse(bool isStartDefuse) {
    // A finished bomb (defused, or gone off in this very frame) takes no more defusing.
    if (isdefused || statusOfThisObject) return;
    InGameController* controller = InGameController::Instance();
    if (!isStartDefuse) {
        tempStay = 0.0f;
        if (InGameUIController* hud = BombHud(controller)) hud->ResouceBar(false, 0.0f);
        return;
    }
    tempStay += engine::Time::deltaTime();
    if (InGameUIController* hud = BombHud(controller)) hud->ResouceBar(true, tempStay);
    // Reaching StayTime exactly is enough: with 3 seconds and frames of 0.5, the sixth frame
    // defuses.
    if (tempStay < StayTime) return;
    Defused();
}

void BombController::Defused() {
    InGameController* controller = InGameController::Instance();
    if (InGameUIController* hud = BombHud(controller)) {
        // PlayerEnterToDefuse(false) returns early once the bomb is finished, so the bar is put
        // away here.
        hud->ResouceBar(false, 0.0f);
        hud->ShowDefuseButton(false);
    }
    isdefused = true;
    statusOfThisObject = true;
    isStartDefusing = false;
    engine::TraceLog::Event("bomb_defused", {{"name", gameObject().name()}});
    if (_LevelManager* level = controller ? controller->_levelManager.get() : nullptr) {
        level->currentLevel.totalSpecialTask -= 1;
        // With two tasks left, the first bomb brings the count to 1 and play goes on; the second
        // brings it to 0 and wins.
        if (level->currentLevel.totalSpecialTask <= 0) {
            controller->MissionComplete();
            controller->DisableAllEnemies();
        }
    }
    // The game has no minimap, so there is no marker to remove.
    gameObject().SetActive(false);
}

} // namespace game
