// Campaign levels as shipped, headless:
//  - BM_BusiestLevelFrame: one frame of the busiest authored level (Bonus_3: 50
//    soldiers) with every wave out, the HUD live and the player in the middle of it;
//    soldiers and player are made too tough to die so every measured frame has all
//    of them fighting (target: under 1 ms). `mallocs_per_frame` counts heap
//    allocations in the measured frames (target: 0).
//  - BM_BusiestLevelFrameWithHealthBars: the same frame with a soldier hit every third
//    frame in turn, so floating health bars keep coming up and going away.
//  - BM_HealthBarsShowAndHide: the same level with its soldiers standing still (their
//    AI off) and hit in turn, so that what a frame does besides the bars is little;
//    `mallocs_per_frame` while bars show and hide (target: 0).
//  - BM_ObjectiveLevelFrame/N: one frame of an objective level (campaign level index
//    N: 3 and 8 the bombs, 6 the hostages, 7 the commanders after its cut-scene is
//    skipped) with every wave out and fighting, the bomb ticking (its time made long
//    enough for the run), the lamps flickering and the squad in formation (target:
//    under 1 ms). BM_ObjectiveLevelFrame/N/1: the same with the soldiers' AI off, so
//    the frame is the level's own pieces: bomb, read-outs, lamps, HUD (target:
//    `mallocs_per_frame` 0; the soldiers' decisions allocate a little on their own).
//  - BM_LoadLevelScene: loading a level scene (the shared play scene, the player,
//    the HUD) with its level template built by the in-game controller and the
//    navigation mesh baked (target: under 50 ms).
//  - BM_WholeLevel: the first campaign level from the tap to play to the completed
//    panel, a soldier killed every 3.3 s of game time as the end-to-end test does;
//    `speedup` is game time over wall time (target: 200 or more).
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
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/time/Time.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/campaign/BombController.h"
#include "game/campaign/CutSceneManager.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/MissionManager.h"
#include "game/campaign/_LevelManager.h"
#include "game/enemies/EnemyHealthBar.h"
#include "game/hud/InGameUIController.h"
#include "kits/KitTypes.h"
#include "kits/fps/FPSPlayer.h"
#include "kits/soldiers/AISoldier.h"
#include "kits/soldiers/SoldierHealth.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Session {
    std::unique_ptr<Engine> engine;
    game::MissionManager* catalogue = nullptr;

    Session() {
        engine = bench_support::GameEngine();
        // The services as the first scene makes them.
        GameObject* services = Instantiate(Resources::Load("pluginMangers"));
        catalogue = services->GetComponentInChildren<game::MissionManager>();
        engine->Frame(kFrame);
    }

    void Load(const std::string& mission, int level) {
        catalogue->SetSelectedMission(mission);
        catalogue->SelectedLevel = level;
        engine->services().scenes.LoadNow(catalogue->GetSceneName());
        engine->Frame(kFrame);  // bakes the navigation mesh
    }

    void TapToPlay() {
        if (auto* hud = FindObjectOfType<game::InGameUIController>()) hud->TAPTOPlay();
    }
};

// The busiest level with every wave out, soldiers and player too tough to die, after
// ten seconds of closing in: every soldier is fighting.
std::vector<kits::AISoldier*> StartBattle(Session& s) {
    s.Load("Bonus Mission", 2);
    s.TapToPlay();
    auto* level = FindObjectOfType<game::_LevelManager>();
    // Every wave out at once.
    for (const auto& wave : level->currentLevel.Enemies)
        if (wave) wave->SetActive(true);
    s.engine->Frame(kFrame);
    std::vector<kits::AISoldier*> soldiers;
    for (const auto& wave : level->currentLevel.Enemies)
        for (int i = 0; wave && i < wave->transform().childCount(); ++i) {
            GameObject& o = wave->transform().GetChild(i)->gameObject();
            auto* health = o.GetComponent<kits::SoldierHealth>();
            health->maxHitPoints = 1e9f;
            health->Revive();
            soldiers.push_back(o.GetComponent<kits::AISoldier>());
        }
    auto* player = FindObjectOfType<kits::FPSPlayer>();
    // Close in and start shooting before anything is measured.
    for (int i = 0; i < 600; ++i) {
        player->SetHitPoints(1e9f);
        s.engine->Frame(kFrame);
    }
    player->SetHitPoints(1e9f);
    return soldiers;
}

void BM_BusiestLevelFrame(benchmark::State& state) {
    Session s;
    const std::vector<kits::AISoldier*> soldiers = StartBattle(s);
    int shotsBefore = 0;
    for (const auto* so : soldiers) shotsBefore += so->shotsFired();
    const long mallocsBefore = bench_support::Mallocs();
    for (auto _ : state) s.engine->Frame(kFrame);
    const long mallocs = bench_support::Mallocs() - mallocsBefore;
    int shots = 0, engaged = 0;
    for (const auto* so : soldiers) {
        shots += so->shotsFired();
        engaged += so->target() != nullptr;
    }
    state.counters["soldiers"] = static_cast<double>(soldiers.size());
    state.counters["engaged"] = static_cast<double>(engaged);
    state.counters["shots_per_game_s"] =
        static_cast<double>(shots - shotsBefore) / (static_cast<double>(state.iterations()) * kFrame);
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BusiestLevelFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BusiestLevelFrameWithHealthBars(benchmark::State& state) {
    Session s;
    const std::vector<kits::AISoldier*> soldiers = StartBattle(s);
    std::vector<kits::SoldierHealth*> bodies;
    std::vector<game::EnemyHealthBar*> bars;
    for (auto* so : soldiers) {
        bodies.push_back(so->gameObject().GetComponent<kits::SoldierHealth>());
        bars.push_back(so->gameObject().GetComponent<game::EnemyHealthBar>());
    }
    // One soldier hit every third frame, in turn: each bar shows for 1.5 s of every 2.5 s,
    // so bars come up and go away all the time.
    size_t next = 0;
    int frame = 0;
    auto play = [&] {
        if (frame++ % 3 == 0) {
            bodies[next]->ApplyDamage(1.0f);
            next = (next + 1) % bodies.size();
        }
        s.engine->Frame(kFrame);
    };
    for (int i = 0; i < 3 * static_cast<int>(bodies.size()) + 120; ++i) play();  // every bar made and shown once
    int shownBefore = 0;
    for (const auto* bar : bars) shownBefore += bar && bar->isDisplayed();
    const long mallocsBefore = bench_support::Mallocs();
    for (auto _ : state) play();
    const long mallocs = bench_support::Mallocs() - mallocsBefore;
    int shown = 0;
    for (const auto* bar : bars) shown += bar && bar->isDisplayed();
    state.counters["soldiers"] = static_cast<double>(soldiers.size());
    state.counters["bars_shown"] = static_cast<double>(shown);
    state.counters["bars_shown_before"] = static_cast<double>(shownBefore);
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BusiestLevelFrameWithHealthBars)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_HealthBarsShowAndHide(benchmark::State& state) {
    Session s;
    s.Load("Bonus Mission", 2);
    s.TapToPlay();
    auto* level = FindObjectOfType<game::_LevelManager>();
    for (const auto& wave : level->currentLevel.Enemies)
        if (wave) wave->SetActive(true);
    s.engine->Frame(kFrame);
    // Soldiers that stand still and do not fight: what is left per frame is the bars.
    std::vector<kits::SoldierHealth*> bodies;
    std::vector<game::EnemyHealthBar*> bars;
    for (const auto& wave : level->currentLevel.Enemies)
        for (int i = 0; wave && i < wave->transform().childCount(); ++i) {
            GameObject& o = wave->transform().GetChild(i)->gameObject();
            o.GetComponent<kits::AISoldier>()->SetEnabled(false);
            auto* health = o.GetComponent<kits::SoldierHealth>();
            health->maxHitPoints = 1e9f;
            health->Revive();
            bodies.push_back(health);
            bars.push_back(o.GetComponent<game::EnemyHealthBar>());
        }
    size_t next = 0;
    int frame = 0;
    auto play = [&] {
        if (frame++ % 3 == 0) {
            bodies[next]->ApplyDamage(1.0f);
            next = (next + 1) % bodies.size();
        }
        s.engine->Frame(kFrame);
    };
    for (int i = 0; i < 3 * static_cast<int>(bodies.size()) + 120; ++i) play();
    int shows = 0, hides = 0;
    std::vector<char> was(bars.size(), 0);
    const long mallocsBefore = bench_support::Mallocs();
    for (auto _ : state) {
        play();
        for (size_t i = 0; i < bars.size(); ++i) {
            const char now = bars[i] && bars[i]->isDisplayed();
            shows += now && !was[i];
            hides += !now && was[i];
            was[i] = now;
        }
    }
    const long mallocs = bench_support::Mallocs() - mallocsBefore;
    const double frames = static_cast<double>(state.iterations());
    state.counters["bars"] = static_cast<double>(bars.size());
    state.counters["shows_per_s"] = shows / (frames * kFrame);
    state.counters["hides_per_s"] = hides / (frames * kFrame);
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / frames;
}
BENCHMARK(BM_HealthBarsShowAndHide)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ObjectiveLevelFrame(benchmark::State& state) {
    Session s;
    s.Load("Mission_1", static_cast<int>(state.range(0)));
    if (auto* cut = FindObjectOfType<game::CutSceneManager>()) cut->StartGamePlay();
    s.engine->Frame(kFrame);
    s.TapToPlay();
    std::vector<game::BombController*> bombs;
    s.engine->FindObjectsOfType(bombs);
    for (auto* bomb : bombs) bomb->totalTimeToDefuse = 1e6f;
    auto* level = FindObjectOfType<game::_LevelManager>();
    for (const auto& wave : level->currentLevel.Enemies)
        if (wave) wave->SetActive(true);
    s.engine->Frame(kFrame);
    std::vector<kits::AISoldier*> soldiers;
    for (const auto& wave : level->currentLevel.Enemies)
        for (int i = 0; wave && i < wave->transform().childCount(); ++i) {
            GameObject& o = wave->transform().GetChild(i)->gameObject();
            if (auto* health = o.GetComponent<kits::SoldierHealth>()) {
                health->maxHitPoints = 1e9f;
                health->Revive();
            }
            if (auto* so = o.GetComponent<kits::AISoldier>()) {
                soldiers.push_back(so);
                if (state.range(1)) so->SetEnabled(false);
            }
        }
    auto* player = FindObjectOfType<kits::FPSPlayer>();
    for (int i = 0; i < 600; ++i) {
        player->SetHitPoints(1e9f);
        s.engine->Frame(kFrame);
    }
    player->SetHitPoints(1e9f);
    const long mallocsBefore = bench_support::Mallocs();
    for (auto _ : state) s.engine->Frame(kFrame);
    const long mallocs = bench_support::Mallocs() - mallocsBefore;
    int engaged = 0;
    for (const auto* so : soldiers) engaged += so->target() != nullptr;
    auto* controller = FindObjectOfType<game::InGameController>();
    state.counters["soldiers"] = static_cast<double>(soldiers.size());
    state.counters["engaged"] = static_cast<double>(engaged);
    state.counters["ended"] = controller && (controller->isMissionComplete || controller->isGameOver) ? 1.0 : 0.0;
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ObjectiveLevelFrame)
    ->Args({3, 0})->Args({6, 0})->Args({7, 0})->Args({8, 0})->Args({8, 1})->Args({6, 1})
    ->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadLevelScene(benchmark::State& state) {
    Session s;
    s.catalogue->SetSelectedMission("Mission_1");
    s.catalogue->SelectedLevel = 11;  // the largest level template
    for (auto _ : state) {
        s.engine->services().scenes.LoadNow(s.catalogue->GetSceneName());
        s.engine->Frame(kFrame);
    }
    state.counters["soldiers"] = static_cast<double>(FindObjectOfType<game::_LevelManager>()->GetTotalEnemies());
}
BENCHMARK(BM_LoadLevelScene)->Unit(benchmark::kMillisecond);

void BM_WholeLevel(benchmark::State& state) {
    double gameSeconds = 0.0, wallSeconds = 0.0;
    int won = 0;
    for (auto _ : state) {
        state.PauseTiming();  // building the session and tearing it down are not the level
        {
            Session s;
            s.Load("Mission_1", 0);
            auto* controller = game::InGameController::Instance();
            std::vector<Handle<kits::SoldierHealth>> soldiers;
            for (const auto& wave : FindObjectOfType<game::_LevelManager>()->currentLevel.Enemies)
                for (int i = 0; wave && i < wave->transform().childCount(); ++i)
                    soldiers.push_back(wave->transform().GetChild(i)->gameObject().GetComponent<kits::SoldierHealth>());
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            s.TapToPlay();
            int frames = 0;
            double nextKill = 1.0;
            // Until the completed panel has counted up and frozen the world.
            while (frames < 60 * 600 && !(controller->isMissionComplete && Time::timeScale() == 0.0f)) {
                if (frames * kFrame >= nextKill) {
                    // The first live soldier of the waves out so far.
                    for (const auto& h : soldiers)
                        if (h && h->gameObject().activeInHierarchy() && !h->IsDead()) {
                            h->ApplyDamage(1000.0f);
                            break;
                        }
                    nextKill += 3.3;
                }
                s.engine->Frame(kFrame);
                ++frames;
            }
            wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            gameSeconds += frames * kFrame;
            won += controller->isMissionComplete;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["speedup"] = gameSeconds / wallSeconds;
    state.counters["won"] = static_cast<double>(won) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeLevel)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
