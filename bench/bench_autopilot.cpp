// The autopilot's own cost per frame, in shipped levels played headless:
//  - BM_AutopilotFrame/N: campaign level N (0: the first level; the bonus mission's
//    busiest level, 50 soldiers, with N = 100 + its index) with every wave out and the
//    autopilot fighting it. Only the autopilot's per-frame work is timed: the engine's
//    frame runs outside the measured time, and the autopilot (taken out of the
//    engine's update list) is stepped by hand just before it, so it still moves the
//    controls the frame reads. Player and soldiers are made too tough to die so every
//    measured frame has a fight in it. Target: under 0.05 ms; `mallocs_per_frame`
//    counts heap allocations inside the autopilot's frames (target: 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/GameEngine.h"
#include "bench/MallocCounter.h"
#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Services.h"
#include "game/autopilot/Autopilot.h"
#include "game/campaign/MissionManager.h"
#include "game/campaign/_LevelManager.h"
#include "game/hud/InGameUIController.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/soldiers/SoldierHealth.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct PilotSession {
    std::unique_ptr<Engine> engine;
    game::Autopilot* pilot = nullptr;
    kits::FPSPlayer* player = nullptr;
    std::vector<kits::SoldierHealth*> soldiers;

    explicit PilotSession(int arg) {
        engine = bench_support::GameEngine();
        GameObject* services = Instantiate(Resources::Load("pluginMangers"));
        auto* catalogue = services->GetComponentInChildren<game::MissionManager>();
        engine->Frame(kFrame);
        const bool bonus = arg >= 100;
        catalogue->SetSelectedMission(bonus ? "Bonus Mission" : "Mission_1");
        catalogue->SelectedLevel = bonus ? arg - 100 : arg;
        engine->services().scenes.LoadNow(catalogue->GetSceneName());
        engine->Frame(kFrame);
        if (auto* hud = FindObjectOfType<game::InGameUIController>()) hud->TAPTOPlay();
        auto* level = FindObjectOfType<game::_LevelManager>();
        for (const auto& wave : level->currentLevel.Enemies)
            if (wave) wave->SetActive(true);
        engine->Frame(kFrame);
        for (const auto& wave : level->currentLevel.Enemies)
            for (int i = 0; wave && i < wave->transform().childCount(); ++i)
                if (auto* h = wave->transform().GetChild(i)->gameObject().GetComponent<kits::SoldierHealth>()) {
                    h->maxHitPoints = 1e9f;
                    h->Revive();
                    soldiers.push_back(h);
                }
        player = FindObjectOfType<kits::FPSPlayer>();
        // The autopilot alone (its planner would tap panels the measured frames do not need).
        pilot = player->gameObject().AddComponent<game::Autopilot>();
        for (int i = 0; i < 600; ++i) Step();  // into the fight before anything is measured
        pilot->SetEnabled(false);             // from now on stepped by hand only
    }

    void Step() {
        player->SetHitPoints(1e9f);
        engine->Frame(kFrame);
    }
};

void BM_AutopilotFrame(benchmark::State& state) {
    PilotSession s(static_cast<int>(state.range(0)));
    long mallocs = 0;
    double seconds = 0.0;
    int fighting = 0;
    const int shotsBefore = s.pilot->shotsFired;
    for (auto _ : state) {
        const long before = bench_support::Mallocs();
        const auto t0 = std::chrono::steady_clock::now();
        s.pilot->Update();
        const auto t1 = std::chrono::steady_clock::now();
        mallocs += bench_support::Mallocs() - before;
        const double dt = std::chrono::duration<double>(t1 - t0).count();
        seconds += dt;
        state.SetIterationTime(dt);
        fighting += s.pilot->InFight();
        s.Step();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = seconds * 1000.0 / n;
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / n;
    state.counters["fighting_share"] = fighting / n;
    state.counters["shots"] = s.pilot->shotsFired - shotsBefore;
    state.counters["soldiers"] = static_cast<double>(s.soldiers.size());
}
BENCHMARK(BM_AutopilotFrame)->Arg(0)->Arg(102)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
