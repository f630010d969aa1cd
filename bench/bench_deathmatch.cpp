// Deathmatch matches as shipped, headless:
//  - BM_DeathmatchFrame: one frame of the Hard arena (20 soldiers) with both teams
//    out, fighting, dying and coming back from the pool; the kill limit and the clock
//    are raised so the match never ends while it is measured, and the player cannot
//    die (target: under 1 ms). `mallocs_per_frame` counts heap allocations.
//  - BM_RespawnAllocations: a soldier killed and replaced from the pool after the
//    pool has warmed up (every soldier has died and come back once); counts the heap
//    allocations of the death, the kill credit, the respawn and the count (target: 0;
//    what remains is the physics re-creating the bodies and shapes of a pooled soldier
//    enabled again, and the routine that sends the body back to the pool).
//  - BM_WholeMatch: the Hard arena's whole 5-minute match, from the scene load to the
//    result board, with the kill limit raised so it runs the full time (target: under
//    2 s of wall time); `speedup` is game time over wall time.
#include <benchmark/benchmark.h>

#include <chrono>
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
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/time/Time.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/campaign/MissionManager.h"
#include "game/deathmatch/TDM_Handler.h"
#include "game/deathmatch/TDM_Manager.h"
#include "kits/KitTypes.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/soldiers/SoldierHealth.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Match {
    std::unique_ptr<Engine> engine;
    game::TDM_Manager* manager = nullptr;
    kits::FPSPlayer* player = nullptr;

    explicit Match(const char* difficulty) {
        engine = bench_support::GameEngine();
        GameObject* services = Instantiate(Resources::Load("pluginMangers"));
        auto* catalogue = services->GetComponentInChildren<game::MissionManager>();
        engine->Frame(kFrame);
        PlayerPrefs::SetString("DifficultyLevel", difficulty);
        catalogue->SetSelectedMission("Mission_2");
        engine->services().scenes.LoadNow(catalogue->GetSceneName());
        engine->Frame(kFrame);  // bakes the navigation mesh
        manager = game::TDM_Manager::Instance();
        player = FindObjectOfType<kits::FPSPlayer>();
    }
    // The match runs on without an end.
    void Endless() {
        manager->maxAllowedKills = 1 << 30;
        manager->timerVal = 1e9f;
    }
    void Frame() { engine->Frame(kFrame); }
    int Kills() const { return game::TDM_Manager::playerTeamKillCount + game::TDM_Manager::enemyTeamKillCount; }
    // A live soldier of the match, or null.
    static kits::SoldierHealth* LiveSoldier() {
        std::vector<game::TDM_Handler*> all;
        Engine::Current().FindObjectsOfType(all);
        for (game::TDM_Handler* h : all)
            if (auto* health = h->GetComponent<kits::SoldierHealth>(); health && !health->IsDead()) return health;
        return nullptr;
    }
};

void BM_DeathmatchFrame(benchmark::State& state) {
    Match m("Hard");
    m.Endless();
    // Released, closed in and fighting before anything is measured.
    for (int i = 0; i < 60 * 30; ++i) {
        m.player->SetHitPoints(1e9f);
        m.Frame();
    }
    std::vector<game::TDM_Handler*> handlers;
    Engine::Current().FindObjectsOfType(handlers);
    int soldiers = 0;  // standing; bodies that are down wait for the pool
    for (const game::TDM_Handler* h : handlers) soldiers += !h->GetComponent<kits::SoldierHealth>()->IsDead();
    const int killsBefore = m.Kills();
    const long mallocsBefore = bench_support::Mallocs();
    for (auto _ : state) m.Frame();
    const long mallocs = bench_support::Mallocs() - mallocsBefore;
    const double gameSeconds = static_cast<double>(state.iterations()) * kFrame;
    state.counters["soldiers"] = static_cast<double>(soldiers);
    state.counters["deaths_per_game_min"] = 60.0 * (m.Kills() - killsBefore) / gameSeconds;
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DeathmatchFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RespawnAllocations(benchmark::State& state) {
    Match m("Hard");
    m.Endless();
    for (int i = 0; i < 60 * 5; ++i) m.Frame();  // both teams out
    // Warm-up: every soldier dies and comes back from the pool, and the bodies go back to it.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 25; ++i)
            if (kits::SoldierHealth* s = Match::LiveSoldier()) s->ApplyDamage(1e6f);
        for (int i = 0; i < 60 * 4; ++i) {
            m.player->SetHitPoints(1e9f);
            m.Frame();
        }
    }
    long mallocs = 0, respawns = 0;
    for (auto _ : state) {
        kits::SoldierHealth* s = Match::LiveSoldier();
        if (!s) {
            state.SkipWithError("no live soldier");
            break;
        }
        const int before = m.Kills();
        const long mallocsBefore = bench_support::Mallocs();
        s->ApplyDamage(1e6f);
        mallocs += bench_support::Mallocs() - mallocsBefore;
        respawns += m.Kills() - before;
        state.PauseTiming();
        for (int i = 0; i < 30; ++i) {  // bodies go back to the pool 3 s after death
            m.player->SetHitPoints(1e9f);
            m.Frame();
        }
        state.ResumeTiming();
    }
    state.counters["respawns"] = static_cast<double>(respawns);
    state.counters["mallocs_per_respawn"] = respawns ? static_cast<double>(mallocs) / static_cast<double>(respawns) : -1.0;
}
BENCHMARK(BM_RespawnAllocations)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_WholeMatch(benchmark::State& state) {
    double gameSeconds = 0.0, wallSeconds = 0.0;
    int deaths = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            Match m("Hard");
            m.manager->maxAllowedKills = 1 << 30;  // the full five minutes
            int frames = 0;
            while (frames < 60 * 600 && Time::timeScale() != 0.0f) {
                m.Frame();
                ++frames;
            }
            gameSeconds += frames * kFrame;
            deaths += m.Kills();
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["game_s"] = gameSeconds / n;
    state.counters["wall_s"] = wallSeconds / n;
    state.counters["deaths"] = deaths / n;
    state.counters["speedup"] = gameSeconds / wallSeconds;
}
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
