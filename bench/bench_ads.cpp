// Advertising, headless, with the services as the first scene makes them:
//  - BM_LevelFrameAds/0 and /1: one frame of the first campaign level with the ad
//    services destroyed (0) or present and idle (1, networks initialised and filled);
//    the difference is what the orchestrator, the adapters and the simulated networks
//    add to a frame (target: nothing measurable).
//  - BM_AdOnScreenFrame: a frame of the same level with a rewarded video on screen
//    and its countdown running; `mallocs_per_frame` counts heap allocations in the
//    measured frames (target: 0).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/GameEngine.h"
#include "bench/MallocCounter.h"
#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/ads/Unity_MobileAds.h"
#include "game/campaign/MissionManager.h"
#include "game/hud/InGameUIController.h"
#include "kits/KitTypes.h"
#include "kits/ads/SimulatedAdNetwork.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Session {
    std::unique_ptr<Engine> engine;
    GameObject* services = nullptr;

    explicit Session(bool withAds) {
        engine = bench_support::GameEngine();
        services = Instantiate(Resources::Load("pluginMangers"));
        for (const char* name : {"UnityAdsNetwork", "ChartboostNetwork"}) {
            auto* net = services->transform().Find(name)->gameObject().GetComponent<kits::SimulatedAdNetwork>();
            net->fillRate = 1.0f;
            net->showFailureRate = 0.0f;
            net->adSeconds = 1.0e6f;  // stays on screen while measured
        }
        if (!withAds)
            for (const char* name : {"UnityAdsNetwork", "ChartboostNetwork", "Unity_MobileAds", "Chartboost_MobileAds",
                                     "CustomAdsController", "UltimatePluginManager"})
                Destroy(&services->transform().Find(name)->gameObject());
        engine->Frame(kFrame);
        auto* catalogue = services->GetComponentInChildren<game::MissionManager>();
        catalogue->SetSelectedMission("Mission_1");
        catalogue->SelectedLevel = 0;
        engine->services().scenes.LoadNow(catalogue->GetSceneName());
        engine->Frame(kFrame);
        if (auto* hud = FindObjectOfType<game::InGameUIController>()) hud->TAPTOPlay();
        for (int i = 0; i < 60 * 8; ++i) engine->Frame(kFrame);  // networks initialised and filled
    }
};

void BM_LevelFrameAds(benchmark::State& state) {
    Session s(state.range(0) != 0);
    for (auto _ : state) s.engine->Frame(kFrame);
}
BENCHMARK(BM_LevelFrameAds)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AdOnScreenFrame(benchmark::State& state) {
    Session s(true);
    game::Unity_MobileAds* unity = game::Unity_MobileAds::Instance();
    unity->ShowRewardedAd("Grenade");
    for (int i = 0; i < 120; ++i) s.engine->Frame(kFrame);  // the countdown's label has its text
    if (!unity->network->IsShowing()) state.SkipWithError("no ad on screen");
    const long before = bench_support::Mallocs();
    for (auto _ : state) s.engine->Frame(kFrame);
    state.counters["mallocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench_support::Mallocs() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AdOnScreenFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
