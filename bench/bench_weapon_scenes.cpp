// The survival scene and the tower-defence test scene as shipped, headless:
//  - BM_TowerDefenceFrame: one frame of "TD" with four towers bought and placed along
//    the road and its targets on it (stopped and made unkillable for the measured
//    frames), towers turning and firing hit-scan shots.
//  - BM_SurvivalFrame: one frame of "ArabicScene" with its six insurgents up, turning to
//    the player and firing (the player made too tough to fall).
// Spawning is stopped for the measured frames (a spawn builds a template, which
// allocates by nature); `mallocs_per_frame` counts heap allocations in the measured
// frames (target: 0), `shots_per_game_s` the launchers' shots.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/GameEngine.h"
#include "bench/MallocCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/weapons/WS_DamageManager.h"
#include "game/weapons/WS_EnemySpawner.h"
#include "game/weapons/WS_Spawner.h"
#include "game/weapons/WS_WaypointRider.h"
#include "game/weapons/WS_WeaponLauncher.h"
#include "game/weapons/demo/WS_BuyMenu.h"
#include "kits/KitTypes.h"
#include "kits/fps/FPSPlayer.h"

using namespace engine;

namespace {

constexpr double kStep = 1.0 / 60.0;

std::unique_ptr<Engine> Open(const std::string& scene) {
    auto engine = bench_support::GameEngine();
    engine->services().scenes.LoadNow(scene);
    engine->Frame(kStep);
    return engine;
}

int Shots() {
    std::vector<game::WS_WeaponLauncher*> launchers;
    Engine::Current().FindObjectsOfType(launchers);
    int n = 0;
    for (const auto* l : launchers) n += l->ShotsFired();
    return n;
}

// Runs the measured frames and reports the shots and the allocations in them.
void Measure(benchmark::State& state, Engine& engine) {
    const int shotsBefore = Shots();
    const long mallocsBefore = bench_support::Mallocs();
    for (auto _ : state) engine.Frame(kStep);
    const long mallocs = bench_support::Mallocs() - mallocsBefore;
    const double frames = static_cast<double>(state.iterations());
    state.counters["shots_per_game_s"] = static_cast<double>(Shots() - shotsBefore) / (frames * kStep);
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / frames;
}

void BM_TowerDefenceFrame(benchmark::State& state) {
    auto engine = Open("TD");
    auto* shop = FindObjectOfType<game::WS_BuyMenu>();
    shop->Money = 1000;
    for (const glm::vec3& at : {glm::vec3(-25, 0, 24), glm::vec3(-6, 0, 10), glm::vec3(5, 0, 4), glm::vec3(24, 0, -10)}) {
        shop->SelectTower(0);
        shop->PlaceSelected(at);
    }
    // The road fills with targets that cannot die, and the towers open fire.
    std::vector<game::WS_WaypointRider*> riders;
    for (int i = 0; i < 60 * 12; ++i) {
        riders.clear();
        engine->FindObjectsOfType(riders);
        for (auto* r : riders) r->gameObject().GetComponent<game::WS_DamageManager>()->HP = 1 << 30;
        engine->Frame(kStep);
    }
    FindObjectOfType<game::WS_Spawner>()->SetEnabled(false);
    // They stop where they are, so every measured frame has towers firing at them.
    riders.clear();
    engine->FindObjectsOfType(riders);
    for (auto* r : riders) r->movementSpeed = 0;
    for (int i = 0; i < 60; ++i) engine->Frame(kStep);
    Measure(state, *engine);
    state.counters["targets"] = static_cast<double>(riders.size());
}
BENCHMARK(BM_TowerDefenceFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_SurvivalFrame(benchmark::State& state) {
    auto engine = Open("ArabicScene");
    for (int i = 0; i < 60 * 40; ++i) {
        if (auto* player = FindObjectOfType<kits::FPSPlayer>()) player->SetHitPoints(1e9f);
        engine->Frame(kStep);
    }
    FindObjectOfType<game::WS_EnemySpawner>()->SetEnabled(false);
    for (int i = 0; i < 60; ++i) engine->Frame(kStep);
    std::vector<GameObject*> enemies;
    engine->FindAllWithTag("Enemy", enemies);
    Measure(state, *engine);
    state.counters["insurgents"] = static_cast<double>(enemies.size());
}
BENCHMARK(BM_SurvivalFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
