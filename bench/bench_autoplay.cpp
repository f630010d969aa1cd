// One autoplay child run in process, as `fps --headless --autopilot --level NAME` plays
// it: the first scene, the menus, the level with the autopilot from the objective's
// tap to the result, and back to the main menu.
//  - BM_AutoplayLevel/N: the level named kLevels[N].
//    `speedup`: game seconds over wall seconds of the whole run (menus included);
//    `level_speedup`: the same for the frames from the tap to the result only
//    (target: 200 or more per core); `level_s`: game seconds from the tap to the
//    result; `won`: share of the iterations won.
#include <benchmark/benchmark.h>

#include <chrono>
#include <iterator>
#include <memory>

#include "bench/GameEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/runtime/Services.h"
#include "engine/time/Time.h"
#include "game/autopilot/AutoplayDriver.h"

namespace {

constexpr const char* kLevels[] = {"Level_1",  "Level_2",  "Level_3",  "Level_4",  "Level_5",  "Level_6",
                                   "Level_7",  "Level_8",  "Level_9",  "Level_10", "Level_11", "Level_12",
                                   "Bonus_1",  "Bonus_2",  "Bonus_3",  "Easy_TDM", "Medium_TDM", "Hard_TDM"};
constexpr double kFrame = 1.0 / 60.0;
constexpr int64_t kMaxFrames = 60LL * 60 * 30;  // half an hour of game time

void BM_AutoplayLevel(benchmark::State& state) {
    const char* name = kLevels[state.range(0)];
    double gameSeconds = 0, wallSeconds = 0, levelSeconds = 0, levelWall = 0;
    int won = 0;
    for (auto _ : state) {
        state.PauseTiming();  // building the engine is not the run
        {
            std::unique_ptr<engine::Engine> engine = bench_support::GameEngine();
            engine->services().scenes.LoadNow(engine->services().content.FirstScene());
            game::AutoplaySettings settings;
            settings.levels = {name};
            settings.seed = 1;
            const engine::Handle<game::AutoplayDriver> driver(game::AutoplayDriver::Create(settings));
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            for (int64_t frame = 0; frame < kMaxFrames && driver && !driver->finished(); ++frame) {
                const bool playing = driver->phase() == game::AutoplayDriver::Phase::Playing;
                const auto before = std::chrono::steady_clock::now();
                engine->Frame(kFrame);
                if (playing) levelWall += std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
            }
            wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.PauseTiming();
            gameSeconds += engine->time().realtimeSinceStartup;
            if (driver) {
                levelSeconds += driver->levelTime;
                won += driver->wins;
            }
        }
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["speedup"] = gameSeconds / wallSeconds;
    state.counters["level_speedup"] = levelWall > 0 ? levelSeconds / levelWall : 0.0;
    state.counters["level_s"] = levelSeconds / n;
    state.counters["won"] = won / n;
    state.SetLabel(name);
}
BENCHMARK(BM_AutoplayLevel)->DenseRange(0, static_cast<int>(std::size(kLevels)) - 1)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
