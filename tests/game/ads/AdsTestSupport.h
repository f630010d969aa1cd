/*
 * Gives each advertising test its own engine, writing its trace into a temporary directory, and
 * finds the services inside the object instantiated from the content. A test moves time on with
 * Frame() and Run(), calls an adapter, and then reads the outcome from PlayerPrefs, the trace file
 * or the live objects. Nothing here waits on the clock: a second is 60 calls of the engine's
 * frame.
 */
#pragma once
// The shipped advertising services (networks, adapters, orchestrator, cross-promotion)
// built from the game's content in a fresh engine, with the networks tuned to be
// predictable: every load fills after 1 s and no show fails unless a test says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/runtime/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "game/GameTypes.h"
#include "game/ads/Chartboost_MobileAds.h"
#include "game/ads/CustomAdsController.h"
#include "game/ads/CustomAdsURL.h"
#include "game/ads/UltimatePluginManager.h"
#include "game/ads/Unity_MobileAds.h"
#include "game/economy/StoreManager.h"
#include "game/economy/WeaponsStoreController.h"
#include "game/menu/GenericPopUp.h"
#include "kits/KitTypes.h"
#include "kits/ads/SimulatedAdNetwork.h"
#include "tests/support/TestFiles.h"

namespace adstest {

using kits::SimulatedAdNetwork;

inline engine::EngineConfig Config(const std::filesystem::path& trace, uint64_t seed) {
    engine::EngineConfig c;
    c.contentDir = std::string(FPS_TEST_FIXTURES) + "/../../content";
    c.tracePath = trace.string();
    c.seed = seed;
    return c;
}

// Must be called while a test is running, as current_test_info() is null otherwise. Suite and test
// name together keep tests from sharing a directory.
inline std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("fps_ads_") + info->test_suite_name() + "_" + info->name();
}

// The member order matters: trace is built from dir, and the engine, declared after both, is
// destroyed before the directory it writes to. The raw pointers own nothing and are valid only
// while the engine's objects live.
struct AdsWorld {
    test::TempDir dir{TestName()};
    std::filesystem::path trace = dir.path / "trace.jsonl";
    std::unique_ptr<engine::Engine> engine;
    SimulatedAdNetwork* unityNet = nullptr;
    SimulatedAdNetwork* chartboostNet = nullptr;
    game::UltimatePluginManager* ads = nullptr;
    game::Unity_MobileAds* unity = nullptr;
    game::Chartboost_MobileAds* chartboost = nullptr;
    game::CustomAdsController* custom = nullptr;

    explicit AdsWorld(uint64_t seed = 7, bool removeAds = false, const char* removeValue = "true") {
        engine::RegisterEngineTypes();
        engine::RegisterUiTypes();
        kits::RegisterKitTypes();
        game::RegisterGameTypes();
        engine = std::make_unique<engine::Engine>(Config(trace, seed));
        // Written before the services are instantiated, so that they find the setting from their
        // first moment.
        if (removeAds) engine::PlayerPrefs::SetString("remove_ads", removeValue);
        engine::GameObject* services = engine::Instantiate(engine::Resources::Load("pluginMangers"));
        auto net = [&](const char* name) {
            auto* n = services->transform().Find(name)->gameObject().GetComponent<SimulatedAdNetwork>();
            // Equal bounds leave no room for chance: each load takes exactly 1 s. The values are
            // set before the first frame runs.
            n->loadLatencyMin = n->loadLatencyMax = 1.0f;
            n->fillRate = 1.0f;
            n->showFailureRate = 0.0f;
            n->initFailureRate = 0.0f;
            return n;
        };
        unityNet = net("UnityAdsNetwork");
        chartboostNet = net("ChartboostNetwork");
        ads = game::UltimatePluginManager::Instance();
        unity = game::Unity_MobileAds::Instance();
        chartboost = game::Chartboost_MobileAds::Instance();
        custom = game::CustomAdsController::Instance();
    }

    void Frame() { engine->Frame(1.0 / 60); }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a product just below a whole number does not
        // lose one: 5.2 s gives 312 frames.
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) Frame();
    }
    // Both networks initialised, both kinds loaded on both.
    void RunUntilReady() {
        // Gives up after 1200 frames, which is 20 s of engine time.
        for (int i = 0; i < 60 * 20; ++i) {
            if (unity->interstitialAdReady && unity->rewardedAdReady &&
                chartboostNet->IsReady("Default", SimulatedAdNetwork::AdKind::Interstitial) &&
                chartboostNet->IsReady("Default", SimulatedAdNetwork::AdKind::Rewarded))
                return;
            Frame();
        }
        // FAIL() leaves only this function. The calling test carries on, so later failures there
        // may just follow from this one.
        FAIL() << "the networks never became ready";
    }
    // Presses the close button of the ad on screen (the one a script taps).
    static void CloseScreen(SimulatedAdNetwork* net) {
        // ASSERT_NE needs a function returning void and leaves only this one, so a test goes on
        // after a missing screen.
        ASSERT_NE(net->screen(), nullptr);
        net->screen()->transform().Find("CloseButton")->gameObject().GetComponent<engine::Button>()->Press();
    }

    int Grenades() const { return engine::PlayerPrefs::GetInt("totalGrenades"); }
    int Cash() const { return engine::PlayerPrefs::GetInt("TotalCoins"); }
    size_t Count(const char* kind) const { return test::TraceEvents(trace, kind).size(); }
    size_t LogCount(const std::string& text) const {
        size_t n = 0;
        // Compares the whole text, not a part of it; an event without a text field counts as
        // empty.
        for (const auto& e : test::TraceEvents(trace, "log"))
            if (e.value("text", "") == text) ++n;
        return n;
    }
    // The texts of every generic pop-up in the loaded scenes.
    std::vector<std::pair<std::string, std::string>> PopUps() const {
        std::vector<std::pair<std::string, std::string>> out;
        engine->ForEachObject([&](engine::GameObject& o) {
            // A destroyed object can still be visited until its removal is carried out, so those
            // already on their way out are skipped.
            if (o.IsDestroying()) return;
            if (auto* p = o.GetComponent<game::GenericPopUp>()) out.emplace_back(p->popUpTitleText->text(), p->MsgText->text());
        });
        return out;
    }
    size_t CustomAdCopies() const {
        size_t n = 0;
        engine->ForEachObject([&](engine::GameObject& o) {
            if (!o.IsDestroying() && o.GetComponent<game::CustomAdsURL>()) ++n;
        });
        return n;
    }
    // Names only the first match: a network's ad hides a custom one from the answer, and an empty
    // string means that nothing is shown.
    std::string Shown() const {
        if (unityNet->IsShowing()) return "UnityAds";
        if (chartboostNet->IsShowing()) return "Chartboost";
        return CustomAdCopies() ? "Custom" : "";
    }
};

} // namespace adstest
