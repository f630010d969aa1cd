#include "game/autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/input/InputState.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/components/NavigationWorld.h"
#include "engine/random/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "game/autopilot/AutopilotTuning.h"
#include "game/campaign/InGameController.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/hud/InGameUIController.h"
#include "game/enemies/Enemy_VahicleController.h"
#include "game/enemies/HeliController.h"
#include "game/player/InputControl.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/fps/PlayerWeapons.h"
#include "kits/fps/SmoothMouseLook.h"
#include "kits/fps/WeaponBehavior.h"
#include "kits/soldiers/AISoldier.h"
#include "kits/soldiers/NPCRegistry.h"
#include "kits/soldiers/SoldierHealth.h"
#include "kits/touch/TouchButton.h"

namespace game {

namespace autopilot_detail {

constexpr const char* kStateNames[] = {"Idle", "Roam", "Fight", "Cover", "Dead"};

float WrapDegrees(float a) {
    a = std::fmod(a + 180.0f, 360.0f);
    if (a < 0.0f) a += 360.0f;
    return a - 180.0f;
}

float YawTo(const glm::vec3& d) { return glm::degrees(std::atan2(d.x, d.z)); }

float PitchTo(const glm::vec3& d) {
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return glm::degrees(std::atan2(d.y, flat));
}

float Flat(const glm::vec3& a, const glm::vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

bool CallsMethod(const engine::CallList& list, const char* method) {
    for (const engine::BoundCall& c : list.calls)
        if (c.method && c.method->name == method) return true;
    return false;
}

} // namespace autopilot_detail

using namespace autopilot_detail;

void Autopilot::Reflect(engine::TypeBuilder<Autopilot>& t) {
    t.Field("skill", &Autopilot::skill)
        .Field("seed", &Autopilot::seed)
        .Field("sightRange", &Autopilot::sightRange)
        .Field("coverHealth", &Autopilot::coverHealth)
        .Field("crowdHealth", &Autopilot::crowdHealth)
        .Field("coverTime", &Autopilot::coverTime)
        .Field("crowdHitWindow", &Autopilot::crowdHitWindow)
        .Field("keepAwayRange", &Autopilot::keepAwayRange)
        .Field("zoomRange", &Autopilot::zoomRange)
        .Field("goalRadius", &Autopilot::goalRadius)
        .Field("grenadeRange", &Autopilot::grenadeRange)
        .Field("rocketRange", &Autopilot::rocketRange)
        .Field("grenadeGroup", &Autopilot::grenadeGroup)
        .Field("hunt", &Autopilot::hunt)
        .Field("state", &Autopilot::state)
        .Field("stateName", &Autopilot::stateName)
        .Field("kills", &Autopilot::kills)
        .Field("deaths", &Autopilot::deaths)
        .Field("shotsFired", &Autopilot::shotsFired)
        .Field("grenadesThrown", &Autopilot::grenadesThrown)
        .Field("armourUsed", &Autopilot::armourUsed)
        .Field("rocketsFired", &Autopilot::rocketsFired)
        .Field("reloads", &Autopilot::reloads)
        .Field("unsticks", &Autopilot::unsticks)
        .Field("targetName", &Autopilot::targetName)
        .Field("targetDistance", &Autopilot::targetDistance)
        .Method("ClearGoal", &Autopilot::ClearGoal)
        .Method("AtGoal", &Autopilot::AtGoal)
        .Method("HasGoal", &Autopilot::HasGoal)
        .Method("InFight", &Autopilot::InFight);
}

// ---- Planner interface ----------------------------------------------------------------

void Autopilot::SetGoal(glm::vec3 where, float radius, engine::Handle<engine::GameObject> object, bool urgent) {
    const bool moved = !hasGoal_ || glm::length(where - goal_) > 0.5f || object != goalObject_;
    hasGoal_ = true;
    goal_ = where;
    goalRadiusNow_ = radius > 0.0f ? radius : 0.0f;  // 0: walk into the object and keep touching it
    goalObject_ = object;
    goalUrgent_ = urgent;
    if (moved) replanAt_ = 0.0;  // plan at once
}

void Autopilot::ClearGoal() {
    hasGoal_ = false;
    goalObject_ = {};
    goalUrgent_ = false;
}

bool Autopilot::AtGoal() const {
    if (!hasGoal_) return false;
    const glm::vec3 where = goalObject_ ? goalObject_->transform().position() : goal_;
    return Flat(transform().position(), where) <= std::max(goalRadiusNow_, 0.9f) &&
           std::abs(transform().position().y - where.y) < 2.5f;
}

void Autopilot::HoldHudButton(engine::Handle<engine::GameObject> button, bool hold) {
    if (hold) {
        if (heldButton_ && heldButton_ != button) HoldTouch(heldButton_.get(), false);
        if (heldButton_ == button && holdingHud_) return;
        heldButton_ = button;
        holdingHud_ = true;
        HoldTouch(button.get(), true);
        return;
    }
    if (heldButton_ == button || !button) {
        if (holdingHud_) HoldTouch(heldButton_.get(), false);
        heldButton_ = {};
        holdingHud_ = false;
    }
}

bool Autopilot::TapHudButton(engine::Handle<engine::GameObject> button) {
    engine::GameObject* o = button.get();
    if (!o || !o->activeInHierarchy()) return false;
    if (engine::Button* b = o->GetComponent<engine::Button>()) return TapButton(b);
    if (o->GetComponent<kits::TouchButton>()) {
        HoldTouch(o, true);
        HoldTouch(o, false);
        return true;
    }
    return false;
}

bool Autopilot::TapButton(engine::Button* button) {
    if (!button || !button->IsInteractable()) return false;
    button->Press();  // what a tap on it does (the runner's `tap` too)
    return true;
}

void Autopilot::HoldTouch(engine::GameObject* object, bool hold) {
    if (!object) return;
    if (auto* touch = object->GetComponent<kits::TouchButton>()) {
        // A finger on the button: its named button (if any) and its bound calls.
        if (!touch->buttonName.empty()) {
            // Named buttons of the HUD are the ones this component presses by name.
            const engine::InputName name(touch->buttonName);
            engine::Input::state().SetButton(name.id, hold);
        }
        if (hold) touch->onDown.Invoke();
        else touch->onUp.Invoke();
        return;
    }
    if (hold)
        if (auto* b = object->GetComponent<engine::Button>()) TapButton(b);
}

// ---- Lifecycle ------------------------------------------------------------------------

void Autopilot::Start() {
    rng_ = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(static_cast<uint32_t>(seed)) << 17) ^
           static_cast<uint64_t>(engine::Random::Range(0, 1 << 30));
    targetName.reserve(64);
    soldiers_.reserve(128);
    vehicles_.reserve(16);
    vehicleBodies_.reserve(16);
    trucks_.reserve(16);
    helis_.reserve(16);
    path_.reserve(64);
    hits_.reserve(32);
    Resolve();
    nextVehicleScan_ = 0.0;
}

void Autopilot::OnDisable() { ReleaseAll(); }

void Autopilot::Resolve() {
    engine::GameObject& self = gameObject();
    if (!player_) player_ = self.GetComponent<kits::FPSPlayer>();
    if (!input_) input_ = self.GetComponent<InputControl>();
    if (!weapons_) weapons_ = self.GetComponentInChildren<kits::PlayerWeapons>(true);
    if (!look_) look_ = self.GetComponentInChildren<kits::SmoothMouseLook>(true);
    if (!camera_)
        if (kits::FPSPlayer* p = player_.get()) camera_ = p->AimCamera();
    if (!controller_) controller_ = InGameController::Instance();
    if (kits::PlayerWeapons* w = weapons_.get()) rocketIndex_ = w->IndexOf("RPG");
    if (!registry_) registry_ = engine::FindObjectOfType<kits::NPCRegistry>();
    FindHudButtons();
    if (kits::SmoothMouseLook* l = look_.get()) {
        aimYaw_ = l->yaw();
        aimPitch_ = l->pitch();
    }
    resolved_ = true;
}

void Autopilot::FindHudButtons() {
    // The HUD's buttons by what they do, as a player reads their labels (hidden ones
    // too: the rocket button shows only while the launcher is offered).
    std::vector<engine::Button*> buttons;
    engine::Engine::Current().FindObjectsOfType(buttons, true);
    for (engine::Button* b : buttons) {
        if (!armourButton_ && CallsMethod(b->onClick, "ApplyArmor")) armourButton_ = b;
        if (!rocketButton_ && CallsMethod(b->onClick, "PlayerRPGPressed")) rocketButton_ = b;
    }
    if (!grenadeButton_) {
        std::vector<kits::TouchButton*> touches;
        engine::Engine::Current().FindObjectsOfType(touches, true);
        for (kits::TouchButton* tb : touches)
            if (CallsMethod(tb->onDown, "GrenadeThrow")) {
                grenadeButton_ = &tb->gameObject();
                break;
            }
    }
}

void Autopilot::PutInputBridgeLast() {
    // The bridge reads the controls in its Update; this component must move them
    // before that, or a press made here would be over (the engine clears the
    // pressed-this-frame flags at the end of the frame) before the bridge saw it.
    // Updates run in the order components went live: re-enabling the bridge once
    // puts it after this one. It skips the one frame it is re-added in.
    bridgeReordered_ = true;
    if (InputControl* in = input_.get(); in && in->enabled()) {
        in->SetEnabled(false);
        in->SetEnabled(true);
    }
}

float Autopilot::Rand01() {
    // xorshift64*
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    const uint64_t r = rng_ * 0x2545F4914F6CDD1Dull;
    return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

void Autopilot::SetState(AutopilotState s) {
    const int v = static_cast<int>(s);
    if (v == state) return;
    state = v;
    stateName = kStateNames[v];
}

void Autopilot::Press(const engine::InputName& button, bool held) { engine::Input::state().SetButton(button.id, held); }

void Autopilot::ReleaseAll() {
    engine::InputState& in = engine::Input::state();
    in.SetAxis(horizontal_.id, 0.0f);
    in.SetAxis(vertical_.id, 0.0f);
    in.SetAxis(lookX_.id, 0.0f);
    in.SetAxis(lookY_.id, 0.0f);
    in.SetButton(fire_.id, false);
    in.SetButton(reload_.id, false);
    in.SetButton(zoom_.id, false);
    in.SetButton(jump_.id, false);
    in.SetButton(crouch_.id, false);
    in.SetButton(next_.id, false);
    fireHeld_ = false;
    if (grenadeHeld_) {
        HoldTouch(grenadeButton_.get(), false);
        grenadeHeld_ = false;
    }
    if (holdingHud_) {
        HoldTouch(heldButton_.get(), false);
        holdingHud_ = false;
        heldButton_ = {};
    }
}

void Autopilot::Update() {
    if (!resolved_) Resolve();
    if (!bridgeReordered_) PutInputBridgeLast();
    const float dt = engine::Time::deltaTime();
    const double now = engine::Time::time();
    kits::FPSPlayer* player = player_.get();
    InGameController* controller = controller_.get();
    if (!controller) controller = (controller_ = InGameController::Instance()).get();

    if (!player || dt <= 0.0f || (controller && (controller->isMissionComplete || controller->isGameOver))) {
        // Paused, or nothing left to play: hands off the controls.
        engine::InputState& in = engine::Input::state();
        in.SetAxis(horizontal_.id, 0.0f);
        in.SetAxis(vertical_.id, 0.0f);
        in.SetAxis(lookX_.id, 0.0f);
        in.SetAxis(lookY_.id, 0.0f);
        if (dt > 0.0f) {
            ReleaseAll();
            SetState(AutopilotState::Idle);
        }
        return;
    }
    if (player->IsDead() || player->restarting) {
        if (!wasDead_) ++deaths;
        wasDead_ = true;
        ReleaseAll();
        target_ = {};
        targetName.clear();
        seenCount_ = 0;
        SetState(AutopilotState::Dead);
        return;
    }
    if (wasDead_) {
        // Back after a respawn: the view was placed anew.
        wasDead_ = false;
        lastHealth_ = player->hitPoints;
        if (kits::SmoothMouseLook* l = look_.get()) aimYaw_ = l->yaw(), aimPitch_ = l->pitch();
    }
    if (kits::SmoothMouseLook* l = look_.get()) {
        // Someone else turned the view (a spawn point, an automatic walk): follow it.
        if (std::abs(WrapDegrees(l->yaw() - aimYaw_)) > 25.0f) aimYaw_ = l->yaw();
        if (std::abs(l->pitch() - aimPitch_) > 25.0f) aimPitch_ = l->pitch();
    }
    if (player->hitPoints < lastHealth_ - 0.01f) hurtAt_ = now;
    lastHealth_ = player->hitPoints;

    CountShots();
    Look(now, dt);
    ChooseTarget(now);

    const bool holding = holdingHud_ && heldButton_;
    const float health = player->hitPoints;
    bool coverNow = now < coverUntil_;

    // Hurt in a fight: armour first, then cover.
    if (target_ && health < 75.0f) {
        if (controller && !controller->isArmorActive && armourButton_ && TapButton(armourButton_.get())) ++armourUsed;
    }
    const AutopilotTuning tune = AutopilotTuning::ForSkill(skill);
    // Cover: when hurt again, when the magazine runs dry with enemies in sight, or when
    // too many of them are in sight at once and it has been hurt.
    const kits::WeaponBehavior* gun = weapons_ ? weapons_->CurrentWeapon() : nullptr;
    const bool dry = gun && gun->usesAmmo() && gun->kind != kits::WeaponKind::Rocket && gun->ammo > 0 &&
                     (gun->bulletsLeft == 0 || gun->isReloading() || gun->bulletsLeft < gun->bulletsPerClip / 5);
    const bool hurt = health < coverHealth && health < healthAtCoverEnd_ - 10.0f;
    const bool crowded = seenCount_ >= 3 && health <= crowdHealth &&
                         (crowdHitWindow <= 0.0f || now - hurtAt_ < crowdHitWindow);
    // Where the level keeps the player standing the stick is gone from the HUD: no cover then.
    const InGameUIController* hud = controller ? controller->ref_InGameUIController.get() : nullptr;
    const bool canMove = !(hud && hud->JoyStick && !hud->JoyStick->activeInHierarchy());
    if (target_ && canMove && !coverNow && !holding && !(hasGoal_ && goalUrgent_) && tune.takesCover && now >= coverRetryAt_ &&
        (hurt || dry || crowded)) {
        glm::vec3 spot;
        if (FindCover(targetPoint_, spot)) {
            cover_ = spot;
            // Out of ammunition: until the reload is done; hurt or crowded: a while.
            coverUntil_ = now + (hurt || crowded ? coverTime : gun->reloadTime + 1.0f);
            coverNow = true;
            PlanTo(cover_, now);
        }
        coverRetryAt_ = now + 3.0;
        if (hurt) healthAtCoverEnd_ = health;
    }

    if (coverNow) {
        SetState(AutopilotState::Cover);
        if (Flat(transform().position(), cover_) > 0.8f) Walk(now, dt, cover_, false);
        else StandStill();
        // Out of sight: reload, look where the enemy was.
        if (target_ && now >= reactUntil_) Fight(now, dt);
        else {
            TurnTowards(targetPoint_, dt, tune.turnRate);
            Press(fire_, false);
            fireHeld_ = false;
        }
        UseWeapons(now, false);  // out of sight: time to reload
        if (now >= coverUntil_ - 0.01) coverRetryAt_ = now + 3.0;
        return;
    }

    if (target_) lastFightAt_ = now;
    if (target_) {
        SetState(AutopilotState::Fight);
        Fight(now, dt);
        // Walk on while fighting only for urgent goals; otherwise stand and shoot, closing
        // in on targets far away.
        if (holding) StandStill();
        else if (hasGoal_ && goalUrgent_ && !AtGoal())
            Walk(now, dt, goalObject_ ? goalObject_->transform().position() : goal_, false);
        else if (targetDistance > tune.closeInRange) Walk(now, dt, targetPoint_, false);
        else if (canMove && tune.takesCover && !(hasGoal_ && goalUrgent_) && targetDistance < keepAwayRange)
            BackAway(now);  // an urgent goal reached holds its ground
        else StandStill();
        UseWeapons(now, true);
        return;
    }

    Press(fire_, false);
    fireHeld_ = false;
    Press(zoom_, false);
    UseWeapons(now, false);
    if (holding) {
        SetState(AutopilotState::Roam);
        StandStill();
        engine::Input::state().SetAxis(lookX_.id, 0.0f);
        engine::Input::state().SetAxis(lookY_.id, 0.0f);
        return;
    }
    glm::vec3 dest;
    bool go = false;
    if (hasGoal_) {
        dest = goalObject_ ? goalObject_->transform().position() : goal_;
        go = !AtGoal();
        if (!go && goalRadiusNow_ <= 0.0f) {
            // A goal to touch (a bomb, a hostage): keep leaning into it.
            SetState(AutopilotState::Roam);
            Steer(dest, 0.35f);
            engine::Input::state().SetAxis(lookX_.id, 0.0f);
            engine::Input::state().SetAxis(lookY_.id, 0.0f);
            return;
        }
    } else if (hunt && now - lastFightAt_ > tune.patience && NearestHeardEnemy(dest)) {
        // Nobody has come for a while: go and find them where the shooting is.
        go = true;
    }
    if (go) {
        SetState(AutopilotState::Roam);
        Walk(now, dt, dest, true);
    } else {
        SetState(hasGoal_ ? AutopilotState::Roam : AutopilotState::Idle);
        StandStill();
        engine::Input::state().SetAxis(lookX_.id, 0.0f);
        engine::Input::state().SetAxis(lookY_.id, 0.0f);
    }
}

void Autopilot::OnDestroy() { ReleaseAll(); }

// ---- Senses -----------------------------------------------------------------------------

bool Autopilot::IsVehicle(const engine::GameObject& body) const {
    return body.GetComponent<Enemy_VahicleController>() || body.GetComponent<HeliController>();
}

bool Autopilot::Alive(const engine::GameObject& body) const {
    if (!body.activeInHierarchy()) return false;
    if (auto* h = body.GetComponent<kits::SoldierHealth>()) return !h->IsDead();
    if (auto* v = body.GetComponent<Enemy_VahicleController>()) return !v->isDead && v->enabled();
    if (auto* v = body.GetComponent<HeliController>()) return !v->isDead && v->enabled();
    return &body == goalObject_.get();  // a marked target of the planner, while it is there
}

glm::vec3 Autopilot::AimPointOf(const engine::GameObject& body) const {
    if (auto* s = body.GetComponent<kits::AISoldier>())
        return body.transform().position() + glm::vec3(0.0f, s->chestHeight, 0.0f);
    if (body.GetComponent<Enemy_VahicleController>()) return body.transform().position() + glm::vec3(0.0f, 1.0f, 0.0f);
    if (body.GetComponent<HeliController>()) return body.transform().position();
    return body.transform().position() + glm::vec3(0.0f, 1.2f, 0.0f);
}

bool Autopilot::SightTo(const engine::GameObject& body, const glm::vec3& point) const {
    engine::Camera* cam = camera_.get();
    kits::FPSPlayer* player = player_.get();
    if (!cam || !player) return false;
    const glm::vec3 from = cam->transform().position();
    const glm::vec3 d = point - from;
    const float dist = glm::length(d);
    if (dist < 1e-3f) return true;
    engine::Physics::RaycastAll(from, d / dist, dist + 0.5f, engine::Physics::DefaultRaycastLayers, false, hits_);
    for (const engine::RaycastHit& h : hits_) {
        if (!h.collider || player->IsOwnCollider(*h.collider)) continue;
        return h.gameObject().transform().IsChildOf(body.transform());
    }
    return false;
}

void Autopilot::Look(double now, float dt) {
    (void)dt;
    const AutopilotTuning tune = AutopilotTuning::ForSkill(skill);
    engine::Camera* cam = camera_.get();
    if (!cam) return;
    const glm::vec3 eye = cam->transform().position();
    const glm::vec3 forward = cam->transform().forward();

    // Who is out there: the soldiers of the other side, and the vehicles now and then.
    soldiers_.clear();
    kits::NPCRegistry* registry = kits::NPCRegistry::Installed();
    if (!registry) registry = registry_.get();
    if (registry) registry->Opponents(kits::AISoldier::kPlayerTeam, soldiers_);
    if (now >= nextVehicleScan_) {
        nextVehicleScan_ = now + 1.5;
        if (!registry_) registry_ = engine::FindObjectOfType<kits::NPCRegistry>();
        vehicleBodies_.clear();
        vehicles_.clear();
        trucks_.clear();  // a walk over the scene once every 1.5 s
        helis_.clear();
        engine::Engine::Current().FindObjectsOfType(trucks_);
        engine::Engine::Current().FindObjectsOfType(helis_);
        for (auto* v : trucks_)
            if (!v->isDead && vehicleBodies_.size() < 16) vehicleBodies_.emplace_back(&v->gameObject());
        for (auto* v : helis_)
            if (!v->isDead && vehicleBodies_.size() < 16) vehicleBodies_.emplace_back(&v->gameObject());
    }
    vehicles_.clear();
    for (const auto& h : vehicleBodies_)
        if (h && Alive(*h)) vehicles_.push_back(h.get());

    // Forget what has not been seen for a moment, and the dead.
    int kept = 0;
    for (int i = 0; i < seenCount_; ++i) {
        Seen& s = seen_[i];
        if (!s.body || !Alive(*s.body) || now - s.lastSeen > 0.5) continue;
        if (kept != i) seen_[kept] = s;
        ++kept;
    }
    seenCount_ = kept;

    const bool alert = now - hurtAt_ < 2.0;  // shot at: looks all around
    auto consider = [&](engine::GameObject& body, bool vehicle) {
        const glm::vec3 p = AimPointOf(body);
        const glm::vec3 d = p - eye;
        const float dist = glm::length(d);
        if (dist > sightRange || dist < 1e-3f) return;
        const float cosAngle = glm::dot(d / dist, forward);
        const bool inView = cosAngle > tune.viewCos;
        if (!inView && !alert && dist > tune.hearRange) return;
        if (!SightTo(body, p)) return;
        for (int i = 0; i < seenCount_; ++i)
            if (seen_[i].body.get() == &body) {
                seen_[i].aimPoint = p;
                seen_[i].lastSeen = now;
                return;
            }
        if (seenCount_ >= kMaxSeen) return;
        Seen& s = seen_[seenCount_++];
        s.body = &body;
        s.aimPoint = p;
        s.lastSeen = now;
        s.vehicle = vehicle;
    };

    // A few rays a frame: the target every frame, others in turn.
    int budget = 3;
    if (engine::GameObject* t = target_.get(); t && Alive(*t)) consider(*t, targetIsVehicle_);
    // The planner's goal is an enemy that is not a soldier (a marked target): fought on sight.
    if (engine::GameObject* g = goalObject_.get();
        g && g != target_.get() && g->activeInHierarchy() && g->CompareTag("Enemy") && !kits::AISoldier::Owning(*g)) {
        consider(*g, false);
        --budget;
    }
    const size_t total = soldiers_.size() + vehicles_.size();
    for (size_t n = 0; n < total && budget > 0; ++n) {
        const size_t i = (scanNext_ + n) % total;
        engine::GameObject* body = i < soldiers_.size() ? &soldiers_[i]->gameObject() : vehicles_[i - soldiers_.size()];
        if (body == target_.get()) continue;
        if (!Alive(*body)) continue;
        if (Flat(body->transform().position(), eye) > sightRange) continue;
        consider(*body, i >= soldiers_.size());
        --budget;
        if (budget == 0) scanNext_ = (i + 1) % total;
    }
}

void Autopilot::ChooseTarget(double now) {
    const glm::vec3 me = transform().position();
    engine::GameObject* current = target_.get();
    if (current && !Alive(*current)) {
        if (now - lastShotAt_ < 3.0) ++kills;
        current = nullptr;
    }
    bool currentSeen = false;
    int best = -1;
    float bestScore = 1e9f;
    const bool rockets = rocketButton_ && rocketButton_->IsInteractable();
    for (int i = 0; i < seenCount_; ++i) {
        const Seen& s = seen_[i];
        if (s.body.get() == current) currentSeen = true;
        float score = glm::length(s.aimPoint - me);
        if (s.vehicle && rockets) score *= 0.5f;
        if (s.body.get() == current) score *= 0.5f;  // keeps the one it is on
        if (score < bestScore) bestScore = score, best = i;
    }
    if (best < 0) {
        if (current && !currentSeen && target_) {
            // Lost from sight: keeps looking where it was for a moment.
        }
        target_ = {};
        targetName.clear();
        targetDistance = 0.0f;
        return;
    }
    const Seen& s = seen_[best];
    if (s.body.get() != current) {
        const AutopilotTuning tune = AutopilotTuning::ForSkill(skill);
        // A new enemy: it takes a moment to react, and the first aim is off.
        // Switching from one enemy in a fight to the next is quicker than noticing the first.
        const bool fresh = !current && now - lastShotAt_ > 2.0;
        const double react = now + tune.reactionTime * (0.7f + 0.6f * Rand01()) * (fresh ? 1.0f : 0.35f);
        reactUntil_ = fresh ? react : std::max(reactUntil_, react);
        targetSince_ = now;
        aimErrorGoal_ = glm::vec2(RandSigned(), RandSigned()) * tune.aimError * 2.0f;
        aimError_ = aimErrorGoal_;
        aimErrorNext_ = now + 0.3;
        target_ = s.body;
        targetIsVehicle_ = s.vehicle;
        targetName.assign(s.body->name());
    }
    targetPoint_ = s.aimPoint;
    targetDistance = glm::length(s.aimPoint - me);
}

bool Autopilot::NearestHeardEnemy(glm::vec3& out) const {
    // Gunfire gives the fight away: the nearest live enemy on the map.
    const glm::vec3 me = transform().position();
    float best = 1e9f;
    bool found = false;
    for (kits::AISoldier* s : soldiers_) {
        if (!s || !Alive(s->gameObject())) continue;
        const float d = glm::length(s->transform().position() - me);
        if (d < best) best = d, out = s->transform().position(), found = true;
    }
    for (engine::GameObject* v : vehicles_) {
        const float d = glm::length(v->transform().position() - me);
        if (d < best) best = d, out = v->transform().position(), found = true;
    }
    return found;
}

int Autopilot::GroupAround(const glm::vec3& point, float radius) const {
    int n = 0;
    for (int i = 0; i < seenCount_; ++i)
        if (!seen_[i].vehicle && glm::length(seen_[i].aimPoint - point) <= radius) ++n;
    return n;
}

// ---- Hands -------------------------------------------------------------------------------

void Autopilot::StandStill() {
    engine::InputState& in = engine::Input::state();
    in.SetAxis(horizontal_.id, 0.0f);
    in.SetAxis(vertical_.id, 0.0f);
    wantsToMove_ = false;
}

void Autopilot::Steer(const glm::vec3& towards, float speed) {
    // The stick, in the body's own frame.
    glm::vec3 d = towards - transform().position();
    d.y = 0.0f;
    const float len = glm::length(d);
    engine::InputState& in = engine::Input::state();
    if (len < 1e-3f || speed <= 0.0f) {
        StandStill();
        return;
    }
    d /= len;
    const float yaw = glm::radians(look_ ? look_->yaw() : YawTo(transform().forward()));
    const glm::vec3 fwd(std::sin(yaw), 0.0f, std::cos(yaw));
    const glm::vec3 right(std::cos(yaw), 0.0f, -std::sin(yaw));
    glm::vec2 stick(glm::dot(d, right), glm::dot(d, fwd));
    stick *= speed / std::max(glm::length(stick), 1e-3f);
    in.SetAxis(horizontal_.id, stick.x);
    in.SetAxis(vertical_.id, stick.y);
    wantsToMove_ = true;
}

void Autopilot::TurnTowards(const glm::vec3& point, float dt, float rate) {
    engine::Camera* cam = camera_.get();
    kits::SmoothMouseLook* look = look_.get();
    if (!cam || !look || look->sensitivity <= 0.0f) return;
    const glm::vec3 d = point - cam->transform().position();
    if (glm::length(d) < 1e-3f) return;
    float wantYaw = YawTo(d), wantPitch = PitchTo(d);
    if (aimingGrenade_) wantPitch = grenadePitch_;
    const float step = rate * dt;
    const float dy = std::clamp(WrapDegrees(wantYaw - aimYaw_), -step, step);
    const float dp = std::clamp(wantPitch - aimPitch_, -step, step);
    aimYaw_ = WrapDegrees(aimYaw_ + dy);
    aimPitch_ = std::clamp(aimPitch_ + dp, look->minimumPitch, look->maximumPitch);
    engine::InputState& in = engine::Input::state();
    in.SetAxis(lookX_.id, dy / look->sensitivity);
    in.SetAxis(lookY_.id, (look->invertY ? -dp : dp) / look->sensitivity);
}

// ---- Behaviour ----------------------------------------------------------------------------

void Autopilot::Fight(double now, float dt) {
    const AutopilotTuning tune = AutopilotTuning::ForSkill(skill);
    engine::Camera* cam = camera_.get();
    if (!cam) return;
    // The aim error wanders and settles the longer it stays on one target.
    if (now >= aimErrorNext_) {
        const float settle = std::clamp(static_cast<float>(now - targetSince_) / tune.settleTime, 0.0f, 1.0f);
        const float size = tune.aimError * (2.0f - 1.5f * settle);
        aimErrorGoal_ = glm::vec2(RandSigned(), RandSigned()) * size;
        aimErrorNext_ = now + 0.25 + 0.2 * Rand01();
    }
    aimError_ += (aimErrorGoal_ - aimError_) * std::min(1.0f, dt * 6.0f);
    const glm::vec3 eye = cam->transform().position();
    glm::vec3 point = targetPoint_ + RocketLead(now, eye);
    if (const kits::AISoldier* soldier = target_ ? target_->GetComponent<kits::AISoldier>() : nullptr;
        soldier && glm::length(point - eye) < tune.headshotRange)
        point.y += soldier->eyeHeight - soldier->chestHeight;  // close enough for the head
    const glm::vec3 d = point - eye;
    const float yaw = YawTo(d) + aimError_.x;
    const float pitch = PitchTo(d) + aimError_.y;
    const float dist = glm::length(d);
    const glm::vec3 aimed = eye + glm::vec3(std::sin(glm::radians(yaw)) * std::cos(glm::radians(pitch)),
                                            std::sin(glm::radians(pitch)),
                                            std::cos(glm::radians(yaw)) * std::cos(glm::radians(pitch))) * dist;
    if (now < reactUntil_) {
        // Not reacted yet: the view drifts on as it was.
        engine::Input::state().SetAxis(lookX_.id, 0.0f);
        engine::Input::state().SetAxis(lookY_.id, 0.0f);
        Press(fire_, false);
        fireHeld_ = false;
        return;
    }
    TurnTowards(aimed, dt, tune.turnRate);
    // Fire once the view is on the aimed point.
    const float offYaw = std::abs(WrapDegrees(YawTo(d) + aimError_.x - (look_ ? look_->yaw() : aimYaw_)));
    const float offPitch = std::abs(PitchTo(d) + aimError_.y - (look_ ? look_->pitch() : aimPitch_));
    const bool onAim = offYaw < tune.fireCone && offPitch < tune.fireCone * 1.5f;
    kits::WeaponBehavior* w = weapons_ ? weapons_->CurrentWeapon() : nullptr;
    const bool canFire = w && !w->isReloading() && !aimingGrenade_ && !grenadeHeld_ &&
                         (w->kind != kits::WeaponKind::Rocket || RocketShotReady()) &&
                         !HostageInLine();
    if (onAim && canFire && now >= burstRestUntil_) {
        // Automatic weapons are held in short bursts; others are tapped.
        bool press = w->automatic ? true : !fireHeld_;
        if (w->automatic && fireHeld_ && now - burstStart_ > tune.burstTime) {
            press = false;
            burstRestUntil_ = now + tune.burstRest;
        }
        if (press && !fireHeld_) burstStart_ = now;
        Press(fire_, press);
        fireHeld_ = press;
        lastShotAt_ = now;
    } else {
        Press(fire_, false);
        fireHeld_ = false;
    }
    // Zoom at range with a weapon that zooms (it tightens the spread).
    Press(zoom_, w && w->canZoom() && dist > zoomRange && tune.zooms);
}

bool Autopilot::HostageInLine() const {
    // Never shoots with a hostage under the crosshair (or in front of the target).
    engine::Camera* cam = camera_.get();
    kits::FPSPlayer* player = player_.get();
    if (!cam || !player) return false;
    const glm::vec3 from = cam->transform().position();
    engine::Physics::RaycastAll(from, cam->transform().forward(), std::max(targetDistance + 1.0f, 2.0f),
                                engine::Physics::DefaultRaycastLayers, false, hits_);
    for (const engine::RaycastHit& h : hits_) {
        if (!h.collider || player->IsOwnCollider(*h.collider)) continue;
        for (const engine::Transform* t = &h.gameObject().transform(); t; t = t->parent())
            if (t->gameObject().CompareTag("Hostage")) return true;
        return false;
    }
    return false;
}

bool Autopilot::PlanTo(const glm::vec3& destination, double now) {
    const engine::NavMesh* mesh = engine::NavigationWorld::Current().system().navMesh();
    replanAt_ = now + 0.75;
    pathGoal_ = destination;
    pathIndex_ = 0;
    path_.clear();
    if (!mesh || !mesh->IsValid()) return false;
    glm::vec3 onMesh;
    if (!mesh->SamplePosition(destination, 6.0f, onMesh)) onMesh = destination;
    const engine::NavPathStatus status = mesh->FindPath(transform().position(), onMesh, path_);
    return status != engine::NavPathStatus::Invalid && !path_.empty();
}

void Autopilot::Walk(double now, float dt, const glm::vec3& destination, bool lookAhead) {
    const AutopilotTuning tune = AutopilotTuning::ForSkill(skill);
    if (now >= replanAt_ || glm::length(destination - pathGoal_) > 2.0f) PlanTo(destination, now);
    const glm::vec3 me = transform().position();
    // The next corner that is not underfoot.
    while (pathIndex_ < path_.size() && Flat(path_[pathIndex_], me) < 0.6f) ++pathIndex_;
    glm::vec3 next = pathIndex_ < path_.size() ? path_[pathIndex_] : destination;
    if (path_.empty()) next = destination;
    if (now < unstickUntil_) {
        // Side-step out of whatever holds the body.
        engine::InputState& in = engine::Input::state();
        in.SetAxis(horizontal_.id, unstickStick_.x);
        in.SetAxis(vertical_.id, unstickStick_.y);
        wantsToMove_ = true;
    } else {
        Steer(next, 1.0f);
    }
    if (lookAhead) {
        // Looks where it walks, a little ahead and level.
        glm::vec3 view = next;
        if (camera_) view.y = camera_->transform().position().y;
        TurnTowards(view, dt, tune.turnRate * 0.6f);
    }
    Unstick(now);
}

void Autopilot::BackAway(double now) {
    // Steps back from the target along the mesh, still facing it: the soldiers see and hit
    // less far than the player, so distance is safety.
    const glm::vec3 me = transform().position();
    glm::vec3 away = me - targetPoint_;
    away.y = 0.0f;
    if (glm::length(away) < 1e-3f) return StandStill();
    const glm::vec3 want = me + glm::normalize(away) * 4.0f;
    if (const engine::NavMesh* mesh = engine::NavigationWorld::Current().system().navMesh(); mesh && mesh->IsValid()) {
        engine::NavRaycastHit hit;
        if (mesh->Raycast(me, want, hit) && hit.distance < 1.0f) return StandStill();  // a wall behind
    }
    Steer(want, 1.0f);
    Unstick(now);
}

void Autopilot::Unstick(double now) {
    const glm::vec3 me = transform().position();
    if (now < stuckCheckAt_) return;
    const bool stuck = wantsToMove_ && Flat(me, stuckFrom_) < 0.4f && now >= unstickUntil_;
    stuckFrom_ = me;
    stuckCheckAt_ = now + 1.0;
    Press(jump_, false);
    if (!stuck) return;
    // Jump and side-step for a moment, then plan again.
    ++unsticks;
    unstickUntil_ = now + 0.6;
    const float side = Rand01() < 0.5f ? -1.0f : 1.0f;
    unstickStick_ = glm::vec2(side, Rand01() < 0.5f ? -0.5f : 0.5f);
    Press(jump_, true);
    replanAt_ = now + 0.6;
}

bool Autopilot::Hidden(const glm::vec3& from, const glm::vec3& to, const engine::GameObject* enemy) const {
    // Something other than the enemy, the player or a soldier stands between.
    const glm::vec3 d = to - from;
    const float len = glm::length(d);
    if (len < 1e-3f) return false;
    engine::Physics::RaycastAll(from, d / len, len, engine::Physics::DefaultRaycastLayers, false, hits_);
    for (const engine::RaycastHit& h : hits_) {
        if (!h.collider) continue;
        const engine::GameObject& o = h.gameObject();
        if (enemy && o.transform().IsChildOf(enemy->transform())) continue;
        if (player_ && player_->IsOwnCollider(*h.collider)) continue;
        if (kits::AISoldier::Owning(o)) continue;
        return true;
    }
    return false;
}

bool Autopilot::FindCover(const glm::vec3& threat, glm::vec3& out) {
    // A walkable point near by that the enemy being fought cannot see (its rays to the
    // body there, low and at chest height, are blocked by something else) and that as
    // few of the others in sight can see; nearer is better, towards the enemy worse.
    const engine::NavMesh* mesh = engine::NavigationWorld::Current().system().navMesh();
    if (!mesh || !mesh->IsValid()) return false;
    const glm::vec3 me = transform().position();
    // A few dozen spots and rays to the nearest few enemies keep a search to a frame's worth.
    static constexpr float kRings[] = {3.0f, 6.0f, 10.0f, 15.0f};
    static constexpr int kDirections = 8, kOthers = 3;
    // Low cover hides the body where the soldiers aim (low on the body).
    const glm::vec3 low(0.0f, 0.25f, 0.0f), chest(0.0f, 0.7f, 0.0f);
    float best = 1e9f;
    bool found = false;
    for (float ring : kRings) {
        for (int k = 0; k < kDirections; ++k) {
            const float a = glm::radians(360.0f / kDirections * k + ring * 7.0f);
            const glm::vec3 want = me + glm::vec3(std::sin(a), 0.0f, std::cos(a)) * ring;
            engine::NavRaycastHit hit;
            glm::vec3 spot = want;
            if (mesh->Raycast(me, want, hit)) {
                if (hit.distance < 1.0f) continue;
                spot = hit.position - glm::normalize(want - me) * 0.5f;
            }
            if (!Hidden(threat, spot + low, target_.get()) || !Hidden(threat, spot + chest, target_.get())) continue;
            int seenBy = 0, asked = 0;
            for (int i = 0; i < seenCount_ && asked < kOthers; ++i) {
                const Seen& e = seen_[i];
                if (!e.body || e.body == target_) continue;
                ++asked;
                if (!Hidden(e.aimPoint, spot + low, e.body.get())) ++seenBy;
            }
            const bool towards = glm::length(spot - threat) < glm::length(me - threat);
            const float cost = glm::length(spot - me) + (towards ? 4.0f : 0.0f) + 8.0f * static_cast<float>(seenBy);
            if (cost < best) best = cost, out = spot, found = true;
        }
        if (found && best < ring + 4.0f) return true;  // nothing farther can be cheaper
    }
    return found;
}

void Autopilot::CountShots() {
    // Shots the weapon in hand really fired since the last frame.
    const kits::WeaponBehavior* w = weapons_ ? weapons_->CurrentWeapon() : nullptr;
    if (w != countedWeapon_) {
        countedWeapon_ = w;
        countedShots_ = w ? w->shotsFired() : 0;
        return;
    }
    if (!w) return;
    const int fired = w->shotsFired() - countedShots_;
    countedShots_ = w->shotsFired();
    if (fired <= 0) return;
    shotsFired += fired;
    if (w->kind == kits::WeaponKind::Rocket) rocketsFired += fired;
}

bool Autopilot::RocketsLeft() const {
    const kits::WeaponBehavior* rpg = weapons_ ? weapons_->WeaponAt(rocketIndex_) : nullptr;
    return rpg && (rpg->bulletsLeft > 0 || rpg->ammo > 0);
}

bool Autopilot::RocketWorthIt() const {
    // A vehicle, or a group of soldiers not too close to the blast.
    if (!target_) return false;
    if (targetIsVehicle_) return true;
    return targetDistance > 12.0f && GroupAround(targetPoint_, 5.0f) >= 3;
}

bool Autopilot::RocketShotReady() const {
    // A vehicle is led. A truck keeps its speed on the road and is fired at any range; a
    // helicopter slows as it closes in, so its motion is watched first and it is fired at
    // only once near (nearly hovering), or farther off while it stands still. Soldiers not
    // at arm's length.
    if (targetIsVehicle_) {
        if (!leadBody_ || leadBody_.get() != target_.get()) return false;
        if (!leadBody_->GetComponent<HeliController>()) return true;
        if (leadAt_ - leadSince_ < 0.5) return false;
        return targetDistance <= rocketRange ||
               (glm::length(leadVelocity_) < 1.0f && targetDistance <= 1.5f * rocketRange);
    }
    return targetDistance > 8.0f;
}

glm::vec3 Autopilot::RocketLead(double now, const glm::vec3& eye) {
    // A vehicle's motion, watched over a few tenths of a second, and where it will be when
    // a rocket fired now arrives (a person leads a moving helicopter the same way).
    if (!targetIsVehicle_ || !leadBody_ || target_.get() != leadBody_.get()) {
        leadBody_ = targetIsVehicle_ ? target_ : engine::Handle<engine::GameObject>{};
        leadFrom_ = targetPoint_;
        leadVelocity_ = glm::vec3(0.0f);
        leadAt_ = leadSince_ = now;
        return glm::vec3(0.0f);
    }
    if (now - leadAt_ >= 0.25) {
        const glm::vec3 v = (targetPoint_ - leadFrom_) / static_cast<float>(now - leadAt_);
        leadVelocity_ = glm::length(leadVelocity_) > 0.0f ? glm::mix(leadVelocity_, v, 0.5f) : v;
        leadFrom_ = targetPoint_;
        leadAt_ = now;
    }
    const kits::WeaponBehavior* w = weapons_ ? weapons_->CurrentWeapon() : nullptr;
    if (!w || w->kind != kits::WeaponKind::Rocket || w->projectileSpeed <= 0.0f) return glm::vec3(0.0f);
    const float flight = glm::length(targetPoint_ - eye) / w->projectileSpeed;
    return leadVelocity_ * flight;
}

float Autopilot::GrenadePitchFor(float distance) const {
    // Flat-ground range of a throw at each pitch; the pitch whose range is nearest.
    const kits::PlayerWeapons* w = weapons_.get();
    const float speed = w ? w->throwSpeed : 14.0f, up = w ? w->throwUpSpeed : 3.0f;
    const float g = 9.81f;
    float bestPitch = 10.0f, bestErr = 1e9f;
    for (float p = -10.0f; p <= 45.0f; p += 2.5f) {
        const float r = glm::radians(p);
        const float vy = speed * std::sin(r) + up, vx = speed * std::cos(r);
        const float h = 1.5f;
        const float t = (vy + std::sqrt(vy * vy + 2.0f * g * h)) / g;
        const float err = std::abs(vx * t - distance);
        if (err < bestErr) bestErr = err, bestPitch = p;
    }
    return bestPitch;
}

void Autopilot::ThrowGrenade(double now) {
    if (!grenadeButton_ || grenadeHeld_) return;
    HoldTouch(grenadeButton_.get(), true);
    grenadeHeld_ = true;
    grenadeThrownAt_ = now;
    ++grenadesThrown;
}

void Autopilot::UseWeapons(double now, bool fighting) {
    const AutopilotTuning tune = AutopilotTuning::ForSkill(skill);
    kits::PlayerWeapons* weapons = weapons_.get();
    if (grenadeHeld_ && now - grenadeThrownAt_ >= 0.15) {
        HoldTouch(grenadeButton_.get(), false);
        grenadeHeld_ = false;
    }
    Press(reload_, false);
    Press(next_, false);
    if (!weapons) return;
    kits::WeaponBehavior* w = weapons->CurrentWeapon();

    // Grenades at a group close enough, when some are left: raise the view to the
    // throw's pitch, press, keep the view there until the grenade has left the hand.
    if (aimingGrenade_) {
        const bool thrown = grenadeThrownAt_ >= grenadeAimAt_;
        if (thrown && now - grenadeThrownAt_ > weapons->pullTime + 0.15) aimingGrenade_ = false;
        else if (!thrown && now - grenadeAimAt_ > 1.0) aimingGrenade_ = false;  // could not get the view up
        else if (!thrown && now - grenadeAimAt_ > 0.25 && look_ && std::abs(look_->pitch() - grenadePitch_) < 4.0f)
            ThrowGrenade(now);
    } else if (fighting && tune.grenades && target_ && !targetIsVehicle_ && now - grenadeThrownAt_ > 6.0 &&
               now - grenadeAimAt_ > 3.0 && targetDistance > 6.0f && targetDistance < grenadeRange &&
               now >= reactUntil_ && GroupAround(targetPoint_, 6.0f) >= grenadeGroup) {
        WeaponsStoreController* store = WeaponsStoreController::Instance();
        if (store && store->GetGrenadeCount() > 0 && weapons->pullGrenadeState == kits::PlayerWeapons::kGrenadeIdle &&
            weapons->canThrowGrenade) {
            grenadePitch_ = GrenadePitchFor(Flat(targetPoint_, transform().position()));
            aimingGrenade_ = true;
            grenadeAimAt_ = now;
        }
    }

    // The rocket launcher against vehicles, when the game offers it.
    engine::Button* rocket = rocketButton_.get();
    const bool rocketOffered = rocket && rocket->IsInteractable();
    const bool inHand = w && w->kind == kits::WeaponKind::Rocket;
    if (now - rocketSwitchAt_ > 1.0) {
        const bool rocketsLeft = inHand && (w->bulletsLeft > 0 || w->ammo > 0);
        if (!inHand && rocketOffered && fighting && RocketsLeft() && RocketWorthIt()) {
            if (TapButton(rocket)) rocketSwitchAt_ = now;
        } else if (inHand && !w->isReloading() &&
                   (!rocketsLeft || (!RocketWorthIt() && (now - rocketSwitchAt_ > 3.0 || targetDistance < 8.0f)))) {
            // Back to the gun: the button takes it back, else the next weapon.
            if (rocketOffered && TapButton(rocket)) rocketSwitchAt_ = now;
            else if (now - weaponSwitchAt_ > 1.0) {
                Press(next_, true);
                weaponSwitchAt_ = rocketSwitchAt_ = now;
            }
        }
    }
    if (!w || inHand) return;

    // Out of ammunition altogether: the next weapon.
    if (w->usesAmmo() && w->bulletsLeft == 0 && w->ammo == 0 && now - weaponSwitchAt_ > 1.0) {
        Press(next_, true);
        weaponSwitchAt_ = now;
        return;
    }
    // Reload when empty, or when the fight is over and the magazine is low.
    if (w->usesAmmo() && !w->isReloading() && w->ammo > 0 && now - reloadAt_ > 1.0) {
        const bool empty = w->bulletsLeft == 0;
        const bool low = !fighting && w->bulletsLeft < w->bulletsPerClip * 0.6f;
        if (empty || low) {
            Press(reload_, true);
            reloadAt_ = now;
            ++reloads;
        }
    }
}

} // namespace game
