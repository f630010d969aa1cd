#pragma once
// The campaign play scene of CampaignTestSupport with the HUD pieces the objectives
// use (progress bar, defuse button, timer read-out) and helpers to place bombs,
// hostages and kill targets and to step the frames at a fixed rate.
#include "engine/animation/Animator.h"
#include "engine/core/Scene.h"
#include "engine/ui/Slider.h"
#include "game/campaign/BombController.h"
#include "game/campaign/HostageController.h"
#include "game/hud/InGameUIController.h"
#include "kits/fps/ExplosiveObject.h"
#include "tests/game/campaign/CampaignTestSupport.h"

namespace campaigntest {

struct ObjectiveScene : PlayScene {
    game::InGameUIController* hud = nullptr;
    engine::GameObject* progress = nullptr;
    engine::Slider* slider = nullptr;
    engine::GameObject* defuseButton = nullptr;
    engine::GameObject* timeObject = nullptr;
    engine::Text* timerText = nullptr;

    ObjectiveScene() {
        engine::GameObject* h = engine::GameObject::Create("HUD");
        h->SetActive(false);
        hud = h->AddComponent<game::InGameUIController>();
        progress = engine::GameObject::Create("HostageRescue");
        progress->SetActive(false);
        engine::GameObject* s = engine::GameObject::Create("Slider");
        s->transform().SetParent(&progress->transform(), false);
        slider = s->AddComponent<engine::Slider>();
        slider->SetMaxValue(3.0f);
        defuseButton = engine::GameObject::Create("DefuseBombButton");
        defuseButton->SetActive(false);
        hud->HostageRescue = progress;
        hud->rescueSlider = slider;
        hud->DefuseBombButton = defuseButton;
        h->SetActive(true);
        timeObject = engine::GameObject::Create("Timer");
        timerText = timeObject->AddComponent<engine::Text>();
    }

    // Wakes the controller on the fixture's first level (7 enemies in two waves) and
    // wires the timer read-out.
    game::InGameController* StartLevel(int specialTasks, bool bombLevel) {
        game::InGameController* c = Start("Mission_1", 0);
        c->TimeObject = timeObject;
        c->TimerText = timerText;
        timeObject->SetActive(false);
        Level()->currentLevel.isSpecialTask = true;
        Level()->currentLevel.totalSpecialTask = specialTasks;
        Level()->isToDefuseBomb = bombLevel;
        return c;
    }

    game::BombController* AddBomb(const std::string& name, float seconds, int charges) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->SetActive(false);
        auto* bomb = o->AddComponent<game::BombController>();
        bomb->totalTimeToDefuse = seconds;
        for (int i = 0; i < charges; ++i) {
            engine::GameObject* charge = engine::GameObject::Create(name + "_Charge_" + std::to_string(i));
            charge->AddComponent<kits::ExplosiveObject>();
            bomb->allBombSpots.emplace_back(charge);
        }
        o->SetActive(true);
        return bomb;
    }

    game::HostageController* AddTarget(const std::string& name, bool hostage, bool canSaveFirst = false) {
        engine::GameObject* o = engine::GameObject::Create(name);
        o->SetActive(false);
        o->SetTag(hostage ? "Hostage" : "Enemy");
        o->AddComponent<engine::Animator>();
        auto* h = o->AddComponent<game::HostageController>();
        h->isHostage = hostage;
        h->isToKill = !hostage;
        h->CanSaveFist = canSaveFirst;
        o->SetActive(true);
        return h;
    }

    // Kills ordinary enemies of the level until `left` are left.
    void LeaveEnemies(int left) {
        while (Level()->GetTotalEnemyLeft() > left) Level()->EnemyDead(false);
    }

    // `seconds` of frames of 0.1 s (the countdown and the defuse hold run per frame).
    void Run(float seconds, float step = 0.1f) {
        const int frames = static_cast<int>(seconds / step + 0.5f);
        for (int i = 0; i < frames; ++i) Frame(step);
    }

    int Events(const std::string& event) const { return static_cast<int>(TraceEvents(trace, event).size()); }
};

} // namespace campaigntest
