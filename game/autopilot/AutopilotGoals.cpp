/*
 * Runs the planner's frame as a chain of steps, where the first step that takes the frame ends it:
 * pop-ups, the end of the match, the start panels, then deathmatch or campaign play. Handles to
 * buttons, panels and managers are looked up beforehand and read through each frame, so the chain
 * works on cached state. Campaign steps hand a walk goal or a held button to the Autopilot, and
 * flags remember what was handed over so that it can be taken back. Update must find the Autopilot
 * before any step runs, because the steps dereference it without a check.
 */
#include "game/autopilot/AutopilotGoals.h"

#include <vector>

#include "engine/app/TraceLog.h"
#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "game/ads/CustomAdsURL.h"
#include "game/autopilot/Autopilot.h"
#include "game/campaign/BombController.h"
#include "game/campaign/CutSceneManager.h"
#include "game/campaign/HostageController.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/_LevelManager.h"
#include "game/deathmatch/TDM_Manager.h"
#include "game/deathmatch/TDM_Stats.h"
#include "game/hud/BaseUI.h"
#include "game/hud/InGameUIController.h"
#include "kits/ads/SimulatedAdNetwork.h"
#include "kits/fps/FPSPlayer.h"

namespace game {

namespace {

engine::GameObject* GoalsChild(const engine::GameObject* parent, std::string_view path) {
    if (!parent) return nullptr;
    engine::Transform* t = parent->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

} // namespace

// The strings are the names content and read-outs use, so renaming one breaks whatever refers to
// it. Handles, timers and flags are not registered: they are working state of a run.
void AutopilotGoals::Reflect(engine::TypeBuilder<AutopilotGoals>& t) {
    t.Field("tapDelay", &AutopilotGoals::tapDelay)
        .Field("resultDelay", &AutopilotGoals::resultDelay)
        .Field("resultWaitMax", &AutopilotGoals::resultWaitMax)
        .Field("adCloseDelay", &AutopilotGoals::adCloseDelay)
        .Field("bombMargin", &AutopilotGoals::bombMargin)
        .Field("walkSpeed", &AutopilotGoals::walkSpeed)
        .Field("vehicleRange", &AutopilotGoals::vehicleRange)
        .Field("holdRadius", &AutopilotGoals::holdRadius)
        .Field("killTargetRange", &AutopilotGoals::killTargetRange)
        .Field("extractionRadius", &AutopilotGoals::extractionRadius)
        .Field("goal", &AutopilotGoals::goal)
        .Field("goalName", &AutopilotGoals::goalName)
        .Field("taps", &AutopilotGoals::taps)
        .Field("defuseHolds", &AutopilotGoals::defuseHolds)
        .Field("bombsDefused", &AutopilotGoals::bombsDefused)
        .Field("hostagesRescued", &AutopilotGoals::hostagesRescued)
        .Field("adsClosed", &AutopilotGoals::adsClosed);
}

// The enum value doubles as the index into the EnumNames table, so the table must stay in value
// order without gaps: Bomb is 4 and has to be the fifth entry. A trace event is written only when
// the state differs from the stored one, not on each frame that confirms it.
void AutopilotGoals::SetGoalState(AutopilotGoal g) {
    const int n = static_cast<int>(g);
    if (n == goal && goalName == EnumNames(g)[static_cast<size_t>(n)].name) return;
    goal = n;
    goalName = EnumNames(g)[static_cast<size_t>(n)].name;  // short names: no allocation
    engine::TraceLog::Event("autopilot_goal", {{"goal", goalName}});
}

void AutopilotGoals::Start() {
    Resolve();
}

// A press or walk goal handed to the Autopilot lasts until it is taken back, and a disabled
// planner has no Update to do that.
void AutopilotGoals::OnDisable() { Release(); }

// Fills the handles the frame steps read. The controller comes first because the HUD and the begin
// button are reached through it; the level comes last and needs the controller too.
void AutopilotGoals::Resolve() {
    pilot_ = engine::Handle<Autopilot>(gameObject().GetComponent<Autopilot>());
    body_ = engine::Handle<kits::FPSPlayer>(gameObject().GetComponent<kits::FPSPlayer>());
    InGameController* controller = InGameController::Instance();
    controller_ = engine::Handle<InGameController>(controller);
    if (controller) {
        hud_ = controller->ref_InGameUIController;
        beginBtn_ = engine::Handle<engine::GameObject>(GoalsChild(controller->BeginGamePanel.get(), "BeginButton"));
    }
    // Fallback for a controller that is absent or has no HUD assigned.
    if (!hud_) hud_ = engine::Handle<InGameUIController>(engine::FindObjectOfType<InGameUIController>(true));
    if (InGameUIController* hud = hud_.get()) {
        objectiveBtn_ = hud->objectiveBtn;
        defuseBtn_ = hud->DefuseBombButton;
        rescueBar_ = hud->HostageRescue;
        videoCloseBtn_ = engine::Handle<engine::GameObject>(GoalsChild(hud->VideoPanelRoot.get(), "CloseButton"));
        videoOkBtn_ = engine::Handle<engine::GameObject>(GoalsChild(hud->VideoNotAvaiblePanel.get(), "OkButton"));
        videoDoneBtn_ = engine::Handle<engine::GameObject>(GoalsChild(hud->VideoSuccessfulPanle.get(), "OkButton"));
    }
    if (CutSceneManager* cut = engine::FindObjectOfType<CutSceneManager>(true)) skipBtn_ = cut->skipButton;
    std::vector<kits::SimulatedAdNetwork*> networks;
    engine::Engine::Current().FindObjectsOfType<kits::SimulatedAdNetwork>(networks, true);
    // Fills every slot, so a slot without a network is reset to null rather than left with an old
    // one. With two networks found, slots 2 and 3 become null; networks past kMaxNetworks are not
    // watched.
    for (int i = 0; i < kMaxNetworks; ++i)
        networks_[i] = engine::Handle<kits::SimulatedAdNetwork>(i < static_cast<int>(networks.size()) ? networks[i] : nullptr);
    if (controller) ResolveLevel(*controller);
}

// Stores the managers it resolved for, and Update compares these with the controller's current
// ones to notice a new level. Both must be set here, or Update would resolve again every frame.
void AutopilotGoals::ResolveLevel(InGameController& controller) {
    level_ = controller._levelManager;
    arena_ = controller._tdmManager;
    objectives_.Resolve(level_.get());
    // Emptied first, so a campaign level does not keep the button of an earlier arena.
    boardBtn_ = {};
    if (arena_)
        if (TDM_Stats* board = engine::FindObjectOfType<TDM_Stats>(true))
            if (engine::Button* b = board->continueBtn.get()) boardBtn_ = engine::Handle<engine::GameObject>(&b->gameObject());
}

// Can be called every frame: the flags make a repeated call do nothing to the Autopilot. The goal
// is cleared only if this planner set one. lastBomb_ and lastHostage_ are kept on purpose of the
// count, since NoteDone may still have to see them finish.
void AutopilotGoals::Release() {
    Autopilot* pilot = pilot_.get();
    if (holdingDefuse_ && pilot) pilot->HoldHudButton(defuseBtn_, false);
    holdingDefuse_ = false;
    if (pilot && walking_) pilot->ClearGoal();
    walking_ = false;
    goalObject_ = {};
}

glm::vec3 AutopilotGoals::PlayerPosition() const { return transform().position(); }

int AutopilotGoals::EnemiesLeft() const {
    // The HUD's enemy count shows the level manager's tally.
    const _LevelManager* level = level_.get();
    return level ? level->GetTotalEnemyLeft() : 0;
}

// Hands a goal over only when it differs from the last one or the Autopilot no longer has one. For
// an object goal the position is left out of the comparison, so a moving hostage does not cause a
// new SetGoal each frame; a bare point must match exactly.
void AutopilotGoals::Walk(glm::vec3 where, float radius, engine::GameObject* object, bool urgent) {
    Autopilot* pilot = pilot_.get();
    if (!pilot) return;
    // An unchanged goal is not handed again (an object goal is followed by the Autopilot).
    if (walking_ && pilot->HasGoal() && object == goalObject_.get() && radius == goalRadius_ && urgent == goalUrgent_ &&
        (object || where == goalWhere_))
        return;
    walking_ = true;
    goalObject_ = engine::Handle<engine::GameObject>(object);
    goalWhere_ = where;
    goalRadius_ = radius;
    goalUrgent_ = urgent;
    pilot->SetGoal(where, radius, goalObject_, urgent);
}

void AutopilotGoals::Update() {
    Autopilot* pilot = pilot_.get();
    if (!pilot) return;
    InGameController* controller = controller_.get();
    if (!controller) {
        SetGoalState(AutopilotGoal::None);
        return;
    }
    // The level is built at scene start; a later build (the cut-scene hand-over) is
    // taken up here.
    if (controller->_levelManager != level_ || controller->_tdmManager != arena_) ResolveLevel(*controller);

    // Has to run before the steps: a win makes HandleEnd take the frame, and GoForBomb or
    // GoForHostage would overwrite the handle with the next objective. Either way the finished one
    // would go uncounted.
    NoteDone();
    // Real time, because the video offer and the result count-up freeze the world, and a delay
    // measured in game time would then never run out.
    const double now = engine::Time::unscaledTime();
    // Pop-ups come first since they can cover the result panel as well as play.
    if (HandlePopUps(now)) return;
    if (HandleEnd(*controller, now)) return;
    if (HandleStart(*controller, now)) return;

    if (arena_) {
        // The arena has no walk objectives, so anything still held from before is let go.
        Release();
        const kits::FPSPlayer* body = body_.get();
        SetGoalState(body && (body->IsDead() || body->restarting) ? AutopilotGoal::Dead : AutopilotGoal::Deathmatch);
        return;
    }
    PlayCampaign(*controller);
}

// Clearing the handle after counting is what keeps one bomb or hostage from being counted again on
// the next frame.
void AutopilotGoals::NoteDone() {
    // The bomb or hostage gone for last finished since the last frame (perhaps winning).
    if (BombController* last = lastBomb_.get(); last && last->IsDefused()) {
        ++bombsDefused;
        lastBomb_ = {};
    }
    if (HostageController* last = lastHostage_.get(); last && last->IsRescued()) {
        ++hostagesRescued;
        lastHostage_ = {};
    }
}

// Returns true while something covers the screen, even on frames without a tap, so no later step
// acts behind it.
bool AutopilotGoals::HandlePopUps(double now) {
    Autopilot& pilot = *pilot_.get();
    // A full-screen ad: closed once its countdown is over, as the close button says.
    for (const auto& h : networks_) {
        kits::SimulatedAdNetwork* net = h.get();
        if (!net || !net->IsShowing()) continue;
        SetGoalState(AutopilotGoal::PopUp);
        if (net->secondsLeft() > 0.0f) {
            // Restarts the close delay while the countdown runs, so the delay is measured from the
            // end of the countdown and not from the ad's first frame.
            adClosableAt_ = -1.0;
            return true;
        }
        // Stamps the first closable frame. With adCloseDelay 0.5 and the countdown over at 30.0,
        // the tap is tried from 30.5 on; if it is not accepted the stamp stays and the next frame
        // tries again.
        if (adClosableAt_ < 0.0) adClosableAt_ = now;
        if (now - adClosableAt_ >= adCloseDelay)
            if (engine::GameObject* close = GoalsChild(net->screen(), "CloseButton"); close && pilot.TapHudButton(engine::Handle<engine::GameObject>(close))) {
                ++taps;
                ++adsClosed;
                adClosableAt_ = -1.0;
            }
        return true;
    }
    // Reached only when no network shows an ad, so the next ad starts with a fresh delay.
    adClosableAt_ = -1.0;
    // The grenade video offer stops the world: no video is watched, the offer is closed.
    if (AutopilotTapper::Shown(videoCloseBtn_.get()) || AutopilotTapper::Shown(videoOkBtn_.get()) ||
        AutopilotTapper::Shown(videoDoneBtn_.get())) {
        SetGoalState(AutopilotGoal::PopUp);
        // The chain stops at the first button that was tapped, so one frame counts at most one tap
        // here.
        if (videoCloseTap_.Step(pilot, videoCloseBtn_.get(), now, tapDelay) ||
            videoOkTap_.Step(pilot, videoOkBtn_.get(), now, tapDelay) ||
            videoDoneTap_.Step(pilot, videoDoneBtn_.get(), now, tapDelay)) {
            ++taps;
            ++adsClosed;
        }
        return true;
    }
    return false;
}

// Once the match or mission is over this takes every frame, waiting included, which keeps the
// planner from walking or holding DEFUSE under the result.
bool AutopilotGoals::HandleEnd(InGameController& controller, double now) {
    Autopilot& pilot = *pilot_.get();
    if (arena_) {
        if (!TDM_Manager::isTDMOver.get()) return false;
        Release();
        SetGoalState(AutopilotGoal::Result);
        if (boardTap_.Step(pilot, boardBtn_.get(), now, resultDelay)) ++taps;
        return true;
    }
    if (!controller.isMissionComplete && !controller.isGameOver) return false;
    Release();
    SetGoalState(AutopilotGoal::Result);
    // The result's ad may be the game's own cross-promotion when no network has one:
    // looked for twice a second while the result shows, and closed like the others.
    if (now >= crossPromoCheckAt_) {
        crossPromoCheckAt_ = now + 0.5;
        if (!crossPromo_)
            if (CustomAdsURL* ad = engine::FindObjectOfType<CustomAdsURL>())
                crossPromo_ = engine::Handle<engine::GameObject>(GoalsChild(&ad->gameObject(), "CloseButton"));
    }
    if (AutopilotTapper::Shown(crossPromo_.get())) {
        SetGoalState(AutopilotGoal::PopUp);
        if (crossPromoTap_.Step(pilot, crossPromo_.get(), now, adCloseDelay + tapDelay)) {
            ++taps;
            ++adsClosed;
        }
        return true;
    }
    InGameUIController* hud = hud_.get();
    engine::GameObject* panel = hud ? hud->CurrentPanel() : nullptr;
    // Only a panel with a BaseUI counts as the result; another current panel just means waiting.
    if (!panel || !panel->GetComponent<BaseUI>()) return true;  // the panel comes after the end sequence's delay
    // Buttons are looked up by path once per panel, and both timers restart with it, so a second
    // panel gets its own reading time.
    if (panel != panel_.get()) {
        panel_ = engine::Handle<engine::GameObject>(panel);
        nextBtn_ = engine::Handle<engine::GameObject>(GoalsChild(panel, "Frame/NextButton"));
        homeBtn_ = engine::Handle<engine::GameObject>(GoalsChild(panel, "Frame/HomeButton"));
        panelSeenAt_ = now;
        countUpDoneAt_ = -1.0;
    }
    // The count-up ends by freezing the world; the figures are read, then the button.
    if (countUpDoneAt_ < 0.0 && engine::Time::timeScale() == 0.0f) countUpDoneAt_ = now;
    // Two ways to be done. If the panel appears at 95 and the world freezes at 100, a resultDelay
    // of 1.5 opens the tap at 101.5. If it never freezes, resultWaitMax of 20 opens it at 115, so
    // a stuck count-up cannot hold the run.
    const bool read = (countUpDoneAt_ >= 0.0 && now - countUpDoneAt_ >= resultDelay) || now - panelSeenAt_ >= resultWaitMax;
    if (!read) return true;
    // HOME is also the choice after a win when NEXT is not shown.
    engine::GameObject* button = controller.isMissionComplete && AutopilotTapper::Shown(nextBtn_.get()) ? nextBtn_.get() : homeBtn_.get();
    if (AutopilotTapper::Shown(button) && pilot.TapHudButton(engine::Handle<engine::GameObject>(button))) {
        ++taps;
        panelSeenAt_ = now + 1e9;  // tapped once; the scene load takes over
    }
    return true;
}

bool AutopilotGoals::HandleStart(InGameController& controller, double now) {
    Autopilot& pilot = *pilot_.get();
    if (AutopilotTapper::Shown(skipBtn_.get())) {
        SetGoalState(AutopilotGoal::CutScene);
        if (skipTap_.Step(pilot, skipBtn_.get(), now, tapDelay)) ++taps;
        return true;
    }
    // The panel alone is enough to take the frame, since its button appears later and the player
    // should not be sent walking meanwhile.
    if (AutopilotTapper::Shown(objectiveBtn_.get()) || (hud_ && hud_->objectivePanel && hud_->objectivePanel->activeInHierarchy())) {
        // The objective types out; its button shows when it is done.
        Release();
        SetGoalState(AutopilotGoal::Objective);
        if (objectiveTap_.Step(pilot, objectiveBtn_.get(), now, tapDelay)) ++taps;
        return true;
    }
    if (AutopilotTapper::Shown(beginBtn_.get())) {
        SetGoalState(AutopilotGoal::Objective);
        if (beginTap_.Step(pilot, beginBtn_.get(), now, tapDelay)) ++taps;
        return true;
    }
    (void)controller;
    return false;
}

// Tries objectives in fixed priority; the first that applies sets the walk goal, and Fight is what
// remains.
void AutopilotGoals::PlayCampaign(InGameController& controller) {
    const glm::vec3 from = PlayerPosition();
    if (GoForBomb(controller, from)) return;
    // No live bomb is left, for example because the held one was just defused, so DEFUSE is let go
    // before another objective is walked to.
    if (holdingDefuse_) {
        if (Autopilot* pilot = pilot_.get()) pilot->HoldHudButton(defuseBtn_, false);
        holdingDefuse_ = false;
    }
    if (GoForHostage(from)) return;
    if (GoForKillTarget(from)) return;
    if (GoForExtraction()) return;
    if (GoForVehicle(from)) return;
    if (walking_) Release();
    SetGoalState(AutopilotGoal::Fight);
}

// Takes the frame as long as a live bomb exists, so hostages, targets, vehicles and extraction
// wait for the bombs.
bool AutopilotGoals::GoForBomb(InGameController& controller, glm::vec3 from) {
    BombController* bomb = objectives_.NearestLiveBomb(from);
    if (!bomb) return false;
    lastBomb_ = engine::Handle<BombController>(bomb);
    Autopilot& pilot = *pilot_.get();
    // Touching the bomb shows DEFUSE; it is held until the bomb is done or the contact lost.
    const bool touching = AutopilotTapper::Shown(defuseBtn_.get()) && controller.selectedBombController.get() == bomb;
    if (touching) {
        // Pressed once per contact, not per frame. The walk goal handed over earlier is left in
        // place, which keeps the player pushing against the bomb.
        if (!holdingDefuse_) {
            pilot.HoldHudButton(defuseBtn_, true);
            holdingDefuse_ = true;
            ++defuseHolds;
        }
        SetGoalState(AutopilotGoal::Defuse);
        return true;
    }
    if (holdingDefuse_) {
        pilot.HoldHudButton(defuseBtn_, false);
        holdingDefuse_ = false;
    }
    // Urgent (walked to through the fight) once the countdown leaves little more than
    // the walk there, the defuse and a margin.
    const glm::vec3 at = bomb->transform().position();
    const float distance = glm::length(glm::vec2(at.x - from.x, at.z - from.z));
    // At 40 m and walkSpeed 4 the walk takes 10 s; with a StayTime of 3 and bombMargin 25 the bomb
    // turns urgent at 38 s left. The floor of 0.1 keeps a zero or negative walkSpeed from dividing
    // by zero or giving a negative time.
    const float needed = distance / (walkSpeed > 0.1f ? walkSpeed : 0.1f) + bomb->StayTime + bombMargin;
    Walk(at, 0.0f, &bomb->gameObject(), bomb->totalTimeToDefuse <= needed);
    SetGoalState(AutopilotGoal::Bomb);
    return true;
}

bool AutopilotGoals::GoForHostage(glm::vec3 from) {
    // Keep to the hostage being rescued; otherwise the nearest one.
    HostageController* hostage = lastHostage_.get();
    // Staying with the chosen hostage avoids switching, and so losing contact, when another one
    // happens to be nearer.
    if (!hostage || hostage->IsDead() || hostage->IsRescued()) hostage = objectives_.NearestHostage(from);
    if (!hostage) return false;
    // Normally a hostage can be taken out only once fewer than two enemies are left.
    if (!hostage->CanSaveFist && EnemiesLeft() >= 2) return false;
    lastHostage_ = engine::Handle<HostageController>(hostage);
    Walk(hostage->transform().position(), 0.0f, &hostage->gameObject(), false);
    SetGoalState(AutopilotTapper::Shown(rescueBar_.get()) ? AutopilotGoal::Rescue : AutopilotGoal::Hostage);
    return true;
}

bool AutopilotGoals::GoForKillTarget(glm::vec3 from) {
    HostageController* target = objectives_.NearestKillTarget(from);
    if (!target) return false;
    // Stops killTargetRange short of the target, unlike bombs and hostages, which are walked into
    // with radius 0.
    Walk(target->transform().position(), killTargetRange, &target->gameObject(), false);
    SetGoalState(AutopilotGoal::KillTarget);
    return true;
}

bool AutopilotGoals::GoForExtraction() {
    engine::GameObject* point = objectives_.extraction();
    if (!point || !point->activeInHierarchy() || EnemiesLeft() > 0) return false;
    Walk(point->transform().position(), extractionRadius, point, true);
    SetGoalState(AutopilotGoal::Extraction);
    return true;
}

// Once holding_ is set it stays set while any vehicle is alive, even if the nearest one drives out
// of range again; otherwise the player would swing between walking and holding at the edge of
// vehicleRange.
bool AutopilotGoals::GoForVehicle(glm::vec3 from) {
    engine::GameObject* vehicle = objectives_.NearestVehicle(from);
    if (!vehicle) {
        holding_ = false;
        return false;
    }
    SetGoalState(AutopilotGoal::Vehicle);
    const glm::vec3 at = vehicle->transform().position();
    if (glm::length(glm::vec2(at.x - from.x, at.z - from.z)) > vehicleRange && !holding_) {
        Walk(at, vehicleRange, vehicle, false);
        return true;
    }
    // In range: hold the ground where it came in range and let it come (its gun and the
    // blast of its wreck are worst close up); the fight is the Autopilot's.
    if (!holding_) {
        holding_ = true;
        // Fixed at the moment of arrival. Using the current position each frame would let the spot
        // drift with the player.
        holdPoint_ = from;
    }
    Walk(holdPoint_, holdRadius, nullptr, true);
    return true;
}

} // namespace game
