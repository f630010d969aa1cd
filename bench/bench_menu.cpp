// The main menu as shipped, headless:
//  - BM_LoadMainMenu: loading the "MainMenuUI" scene with its first frame (every
//    screen, the weapon store and its preview, the tour; target: under 50 ms).
//  - BM_MainMenuFrame: one frame of the menu on its main screen (target: under
//    0.3 ms); `mallocs_per_frame` counts heap allocations in the measured frames.
//  - BM_ScreenSwitch: opening the next of the five screens by name, after each was
//    visited once (target: no allocation); `mallocs_per_switch`.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/GameEngine.h"
#include "bench/MallocCounter.h"
#include "engine/app/Application.h"
#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/menu/MainMenuTutorial.h"
#include "game/menu/MainUIController.h"
#include "kits/KitTypes.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;
const char* const kScreens[] = {"MainMenu", "ModeSelection", "MissionSelection", "WeaponSelection", "CashStore"};

struct Session {
    std::unique_ptr<Engine> engine;

    Session() {
        engine = bench_support::GameEngine();
        // The services as the first scene makes them, with the log switched off as it does.
        Application::SetLogEnabled(false);
        Instantiate(Resources::Load("pluginMangers"));
        engine->Frame(kFrame);
    }

    game::MainUIController* OpenMenu() {
        engine->services().scenes.LoadNow("MainMenuUI");
        for (int i = 0; i < 30; ++i) engine->Frame(kFrame);
        if (auto* tour = FindObjectOfType<game::MainMenuTutorial>()) tour->DisableAll();
        return FindObjectOfType<game::MainUIController>();
    }
};

void BM_LoadMainMenu(benchmark::State& state) {
    Session s;
    for (auto _ : state) {
        s.engine->services().scenes.LoadNow("MainMenuUI");
        s.engine->Frame(kFrame);
    }
}
BENCHMARK(BM_LoadMainMenu)->Unit(benchmark::kMillisecond);

void BM_MainMenuFrame(benchmark::State& state) {
    Session s;
    s.OpenMenu();
    for (int i = 0; i < 60; ++i) s.engine->Frame(kFrame);
    const long before = bench_support::Mallocs();
    for (auto _ : state) s.engine->Frame(kFrame);
    state.counters["mallocs_per_frame"] =
        static_cast<double>(bench_support::Mallocs() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

void BM_ScreenSwitch(benchmark::State& state) {
    Session s;
    game::MainUIController* menu = s.OpenMenu();
    // The first visit of each screen builds what it keeps (labels, typing routine).
    for (const char* screen : kScreens) {
        menu->OpenMenu(screen);
        s.engine->Frame(kFrame);
    }
    // Strings made once, as the buttons' bound arguments are.
    std::string names[5];
    for (int i = 0; i < 5; ++i) names[i] = kScreens[i];
    int next = 0;
    const long before = bench_support::Mallocs();
    for (auto _ : state) {
        menu->OpenMenu(names[next]);
        next = (next + 1) % 5;
    }
    state.counters["mallocs_per_switch"] =
        static_cast<double>(bench_support::Mallocs() - before) / static_cast<double>(state.iterations());
    // Per screen, from the one before it in the cycle.
    for (int i = 0; i < 5; ++i) {
        const long at = bench_support::Mallocs();
        menu->OpenMenu(names[i]);
        state.counters[std::string("mallocs_to_") + kScreens[i]] = static_cast<double>(bench_support::Mallocs() - at);
    }
}
BENCHMARK(BM_ScreenSwitch)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
