// The autopilot planner's own cost per frame, in shipped objective levels played
// headless: BM_AutopilotGoalsFrame/N plays campaign level N (from 0: 3 the bomb in the
// warehouse, 4 the trucks on the valley road, 6 the hostages in the compound) with the
// autopilot and its planner on the player. The planner taps the objective itself; then
// it is taken out of the engine's update list and stepped by hand just before each
// frame, and only its step is timed, over 1500 frames (25 s of play: the bomb is not yet
// defused). The player is made too tough to die so that every measured frame is
// in play. Target: a small share of the autopilot's 0.05 ms;
// `mallocs_per_frame` counts heap allocations inside the planner's steps (target: 0;
// a change of goal writes one trace event, which allocates).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/GameEngine.h"
#include "bench/MallocCounter.h"
#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/Services.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/AutopilotGoals.h"
#include "game/campaign/MissionManager.h"
#include "kits/fps/FPSPlayer.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct GoalsSession {
    std::unique_ptr<Engine> engine;
    game::AutopilotGoals* goals = nullptr;
    kits::FPSPlayer* player = nullptr;

    explicit GoalsSession(int levelNo) {
        engine = bench_support::GameEngine();
        GameObject* services = Instantiate(Resources::Load("pluginMangers"));
        auto* catalogue = services->GetComponentInChildren<game::MissionManager>();
        engine->Frame(kFrame);
        catalogue->SetSelectedMission("Mission_1");
        catalogue->SelectedLevel = levelNo;
        engine->services().scenes.LoadNow(catalogue->GetSceneName());
        engine->Frame(kFrame);
        player = FindObjectOfType<kits::FPSPlayer>();
        player->gameObject().AddComponent<game::Autopilot>();
        goals = player->gameObject().AddComponent<game::AutopilotGoals>();
        for (int i = 0; i < 600; ++i) Step();  // the objective typed and tapped, play under way
        goals->SetEnabled(false);              // from now on stepped by hand only
    }

    void Step() {
        player->SetHitPoints(1e9f);
        engine->Frame(kFrame);
    }
};

void BM_AutopilotGoalsFrame(benchmark::State& state) {
    GoalsSession s(static_cast<int>(state.range(0)));
    long mallocs = 0;
    double seconds = 0.0;
    const engine::Handle<game::AutopilotGoals> alive(s.goals);
    for (auto _ : state) {
        if (!alive) {
            state.SkipWithError("the level ended under the benchmark");
            break;
        }
        const long before = bench_support::Mallocs();
        const auto t0 = std::chrono::steady_clock::now();
        s.goals->Update();
        const auto t1 = std::chrono::steady_clock::now();
        mallocs += bench_support::Mallocs() - before;
        const double dt = std::chrono::duration<double>(t1 - t0).count();
        seconds += dt;
        state.SetIterationTime(dt);
        s.Step();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_per_frame"] = seconds * 1000.0 / n;
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / n;
    state.counters["goal"] = s.goals->goal;
}
BENCHMARK(BM_AutopilotGoalsFrame)->Arg(3)->Arg(4)->Arg(6)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1500);

} // namespace

BENCHMARK_MAIN();
