// The weapon store of the main menu as shipped, headless:
//  - BM_WeaponStoreFrame: one menu frame with the weapon store open and its preview
//    turning (target: under 0.3 ms); `mallocs_per_frame` counts heap allocations in
//    the measured frames (target: 0).
//  - BM_WeaponStoreBrowse: one press of the next arrow (click, labels, bars, buttons,
//    which preview shows) and the frame after it.
#include <benchmark/benchmark.h>

#include <memory>

#include <glm/gtc/quaternion.hpp>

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
#include "game/economy/WeaponUIController.h"
#include "game/menu/MainUIController.h"
#include "kits/KitTypes.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct MenuSession {
    std::unique_ptr<Engine> engine;
    game::WeaponUIController* store = nullptr;

    MenuSession() {
        engine = bench_support::GameEngine();
        // The services as the first scene makes them, then the menu.
        Instantiate(Resources::Load("pluginMangers"));
        engine->Frame(kFrame);
        engine->services().scenes.LoadNow("MainMenuUI");
        engine->Frame(kFrame);
        if (auto* menu = FindObjectOfType<game::MainUIController>()) menu->OpenMenu("WeaponSelection");
        for (int i = 0; i < 30; ++i) engine->Frame(kFrame);
        store = FindObjectOfType<game::WeaponUIController>();
    }
};

void BM_WeaponStoreFrame(benchmark::State& state) {
    MenuSession s;
    if (!s.store) {
        state.SkipWithError("no weapon store in the menu");
        return;
    }
    GameObject* turntable = s.store->weaponRootObject.get();
    const glm::quat before = turntable ? turntable->transform().localRotation() : glm::quat();
    const long mallocsBefore = bench_support::Mallocs();
    for (auto _ : state) s.engine->Frame(kFrame);
    const long mallocs = bench_support::Mallocs() - mallocsBefore;
    // The store is up and its preview has turned while measured.
    state.counters["store_shown"] = s.store->gameObject().activeInHierarchy() ? 1 : 0;
    state.counters["preview_turned"] =
        turntable && turntable->activeInHierarchy() && turntable->transform().localRotation() != before ? 1 : 0;
    state.counters["mallocs_per_frame"] = static_cast<double>(mallocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WeaponStoreFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_WeaponStoreBrowse(benchmark::State& state) {
    MenuSession s;
    if (!s.store) {
        state.SkipWithError("no weapon store in the menu");
        return;
    }
    for (auto _ : state) {
        s.store->NextWeopon();
        s.engine->Frame(kFrame);
    }
}
BENCHMARK(BM_WeaponStoreBrowse)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
