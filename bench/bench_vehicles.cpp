// The vehicle levels as shipped, headless: one frame with every wave out, the HUD
// live, the vehicles firing at the player and the soldiers fighting; vehicles,
// soldiers and player are made too tough to die so every measured frame has all of
// them at it.
//  - BM_VehicleLevelFrame/4: the valley road (four armed trucks at their firing points
//    and twelve escorts), /9: the airfield (the helicopter and 23 soldiers).
//    `vehicle_shots_per_game_s` counts the vehicles' shots (a truck's round or a
//    helicopter's volley), `mallocs_per_frame` the heap allocations of the measured
//    frames, the hits on the player included.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/GameEngine.h"
#include "bench/MallocCounter.h"
#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/campaign/MissionManager.h"
#include "game/campaign/_LevelManager.h"
#include "game/enemies/Enemy_VahicleController.h"
#include "game/enemies/HeliController.h"
#include "game/hud/InGameUIController.h"
#include "kits/KitTypes.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/soldiers/SoldierHealth.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_VehicleLevelFrame(benchmark::State& state) {
    auto engine = bench_support::GameEngine();
    GameObject* services = Instantiate(Resources::Load("pluginMangers"));
    auto* catalogue = services->GetComponentInChildren<game::MissionManager>();
    engine->Frame(kFrame);
    catalogue->SetSelectedMission("Mission_1");
    catalogue->SelectedLevel = static_cast<int>(state.range(0));
    engine->services().scenes.LoadNow(catalogue->GetSceneName());
    engine->Frame(kFrame);
    FindObjectOfType<game::InGameUIController>()->TAPTOPlay();
    auto* level = FindObjectOfType<game::_LevelManager>();
    for (const auto& wave : level->currentLevel.Enemies)
        if (wave) wave->SetActive(true);
    std::vector<game::Enemy_VahicleController*> trucks;
    std::vector<game::HeliController*> helis;
    for (const auto& wave : level->currentLevel.Enemies)
        for (int i = 0; wave && i < wave->transform().childCount(); ++i) {
            GameObject& o = wave->transform().GetChild(i)->gameObject();
            if (auto* h = o.GetComponent<kits::SoldierHealth>()) {
                h->maxHitPoints = 1e9f;
                h->Revive();
            }
            if (auto* t = o.GetComponent<game::Enemy_VahicleController>()) trucks.push_back(t);
            if (auto* h = o.GetComponent<game::HeliController>()) helis.push_back(h);
        }
    for (auto* t : trucks) t->enemyHealth = t->TotalHealth = 1e9f;
    for (auto* h : helis) h->enemyHealth = h->TotalHealth = 1e9f;
    auto* player = FindObjectOfType<kits::FPSPlayer>();
    // Drive to the firing points (or close in) and open fire before anything is measured.
    for (int i = 0; i < 60 * 25; ++i) {
        player->SetHitPoints(1e9f);
        engine->Frame(kFrame);
    }
    player->SetHitPoints(1e9f);
    auto shots = [&] {
        int n = 0;
        for (auto* t : trucks) n += t->ShotsFired();
        for (auto* h : helis) n += h->VolleysFired();
        return n;
    };
    const int shotsBefore = shots();
    const long mallocsBefore = bench_support::Mallocs();
    for (auto _ : state) engine->Frame(kFrame);
    const long mallocs = bench_support::Mallocs() - mallocsBefore;
    state.counters["vehicles"] = static_cast<double>(trucks.size() + helis.size());
    state.counters["vehicle_shots_per_game_s"] =
        static_cast<double>(shots() - shotsBefore) / (static_cast<double>(state.iterations()) * kFrame);
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VehicleLevelFrame)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
