/*
 * Steps a headless engine at 60 frames a second and checks what a simulated ad network reports,
 * and when, from initialisation through loading, showing and closing. The fixture turns the
 * listener's callbacks into short strings in one shared log, so a test can compare the order of
 * reports as well as their content. Requests only queue work: reports come out while frames run,
 * so a test has to step the engine between a call and its expectation. The last test builds its
 * own engines instead, to compare whole runs under different seeds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EngineConfig.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/EngineTypes.h"
#include "engine/time/Time.h"
#include "kits/KitTypes.h"
#include "kits/ads/SimulatedAdNetwork.h"

using kits::SimulatedAdNetwork;
using Kind = SimulatedAdNetwork::AdKind;

namespace {

struct NetworkTest : ::testing::Test {
    explicit NetworkTest(uint64_t seed = 3) : engine(Config(seed)) {
        net = engine::GameObject::Create("Net")->AddComponent<SimulatedAdNetwork>();
        net->initLatency = 0.5f;
        net->loadLatencyMin = 1.0f;
        net->loadLatencyMax = 2.0f;
        net->adSeconds = 3.0f;
        SimulatedAdNetwork::Listener l;
        l.onInitialized = [this](bool ok, SimulatedAdNetwork::AdError, const std::string&) { log.push_back(ok ? "init" : "init-failed"); };
        l.onLoaded = [this](const std::string& u, Kind) { log.push_back("loaded " + u); };
        l.onLoadFailed = [this](const std::string& u, Kind, SimulatedAdNetwork::AdError e, const std::string&) {
            log.push_back("load-failed " + u + " " + SimulatedAdNetwork::ErrorName(e));
        };
        l.onShowFailed = [this](const std::string& u, Kind, SimulatedAdNetwork::AdError e, const std::string&) {
            log.push_back("show-failed " + u + " " + SimulatedAdNetwork::ErrorName(e));
        };
        l.onShowStart = [this](const std::string& u, Kind) { log.push_back("start " + u); };
        l.onCompleted = [this](const std::string& u, Kind) { log.push_back("completed " + u); };
        l.onClosed = [this](const std::string& u, Kind, bool watched) { log.push_back(std::string(watched ? "closed-watched " : "closed-early ") + u); };
        net->SetListener(l);
    }
    // Runs while the engine member is being initialised, so the types are registered before the
    // engine exists and before the constructor body adds the component.
    static engine::EngineConfig Config(uint64_t seed) {
        engine::RegisterEngineTypes();
        kits::RegisterKitTypes();
        engine::EngineConfig c;
        c.seed = seed;
        return c;
    }
    // Adding 0.5 rounds to the nearest whole frame instead of truncating: 0.4 s gives 24 frames,
    // 0.05 s gives 3.
    void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) engine.Frame(1.0 / 60);
    }
    // Both waits outlast the fixture's latencies, 1.0 s against 0.5 s to initialise and 2.5 s
    // against at most 2.0 s to load, so the ad is ready on return. The log then already holds
    // those two reports, which is why callers clear it.
    void InitAndLoad(Kind kind) {
        net->Initialize("app", "", false);
        Run(1.0);
        net->Load("unit", kind);
        Run(2.5);
    }

    engine::Engine engine;
    SimulatedAdNetwork* net = nullptr;
    std::vector<std::string> log;
};

TEST_F(NetworkTest, ReportsArriveAtAFrameBoundaryAfterTheirLatencyInOrder) {
    net->Initialize("app", "", false);
    EXPECT_TRUE(log.empty());  // never from inside the call
    Run(0.4);
    EXPECT_TRUE(log.empty());
    // Brings the total to 0.6 s, just past the 0.5 s latency.
    Run(0.2);
    ASSERT_EQ(log, std::vector<std::string>{"init"});
    net->Load("a", Kind::Interstitial);
    net->Load("b", Kind::Rewarded);
    net->Load("a", Kind::Interstitial);  // already loading: no second request
    EXPECT_FALSE(net->IsReady("a", Kind::Interstitial));
    // Stays under the 1.0 s minimum load time; the next run reaches 2.1 s, past the 2.0 s maximum,
    // so both loads must be in whatever latencies were drawn.
    Run(0.9);
    EXPECT_EQ(log.size(), 1u);
    Run(1.2);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_TRUE(net->IsReady("a", Kind::Interstitial));
    EXPECT_TRUE(net->IsReady("b", Kind::Rewarded));
    EXPECT_FALSE(net->IsReady("a", Kind::Rewarded));  // kinds are separate units
}

TEST_F(NetworkTest, LoadsAskedForWhileInitialisingStartOnceItIsDone) {
    net->Initialize("app", "", false);
    net->Load("early", Kind::Rewarded);
    // The earliest possible load report is at 0.5 + 1.0 = 1.5 s and the latest at 0.5 + 2.0 = 2.5
    // s, so 1.4 s must show none and 2.6 s must show it.
    Run(1.4);  // initialised at 0.5 s; the load takes 1-2 s from then
    EXPECT_EQ(log, std::vector<std::string>{"init"});
    Run(1.2);
    EXPECT_EQ(log, (std::vector<std::string>{"init", "loaded early"}));
}

TEST_F(NetworkTest, MissingCredentialsAndNoFillFailAndNothingLoadsBeforeInitialisation) {
    net->requiresSignature = true;
    net->Load("x", Kind::Interstitial);
    // The empty second argument is the missing signature; the second network below passes "sig"
    // and gets past this step.
    net->Initialize("app", "", false);
    Run(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"load-failed x NOT_INITIALIZED", "init-failed"}));
    EXPECT_FALSE(net->IsInitialized());

    log.clear();
    // A second network with its own listener, so its reports stay out of the shared log.
    auto* other = engine::GameObject::Create("Net2")->AddComponent<SimulatedAdNetwork>();
    other->fillRate = 0.0f;
    other->initLatency = 0.0f;
    bool failed = false;
    SimulatedAdNetwork::Listener l;
    l.onLoadFailed = [&](const std::string&, Kind, SimulatedAdNetwork::AdError e, const std::string&) {
        failed = e == SimulatedAdNetwork::AdError::NoFill;
    };
    other->SetListener(l);
    other->Initialize("app", "sig", false);
    Run(0.1);
    other->Load("x", Kind::Rewarded);
    Run(3.5);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(other->IsReady("x", Kind::Rewarded));
}

TEST_F(NetworkTest, ARewardedAdCompletesAtTheEndOfItsCountdownInRealTimeAndClosesWatched) {
    InitAndLoad(Kind::Rewarded);
    log.clear();
    engine::Time::SetTimeScale(0.0f);  // ads run while the game is paused
    net->Show("unit", Kind::Rewarded);
    EXPECT_TRUE(net->IsShowing());
    EXPECT_FALSE(net->IsReady("unit", Kind::Rewarded));  // used up
    // 192 frames against a 3 s countdown of 180, so completion arrives although scaled time stands
    // still.
    Run(3.2);
    EXPECT_EQ(log, (std::vector<std::string>{"start unit", "completed unit"}));
    net->CloseAd();
    Run(0.05);
    EXPECT_EQ(log.back(), "closed-watched unit");
    EXPECT_FALSE(net->IsShowing());
}

TEST_F(NetworkTest, ClosedEarlyIsReportedUnwatchedAndShowingWithoutAnAdFails) {
    InitAndLoad(Kind::Interstitial);
    log.clear();
    net->Show("unit", Kind::Interstitial);
    net->Show("unit", Kind::Interstitial);  // one at a time
    Run(1.0);
    // One second into a three-second ad, so the close counts as early.
    net->CloseAd();
    net->Show("unit", Kind::Interstitial);  // nothing loaded any more
    Run(0.05);
    EXPECT_EQ(log, (std::vector<std::string>{"start unit", "show-failed unit ALREADY_SHOWING", "closed-early unit",
                                             "show-failed unit NOT_READY"}));
}

TEST_F(NetworkTest, AFlakyNetworkReportsTheEndOfAWatchedAdTwice) {
    // Repeats the close report as well as the completion, so a listener that pays out on either
    // one has to tolerate duplicates.
    net->repeatCompletionReport = true;
    InitAndLoad(Kind::Rewarded);
    log.clear();
    net->Show("unit", Kind::Rewarded);
    Run(3.2);
    net->CloseAd();
    Run(0.05);
    EXPECT_EQ(log, (std::vector<std::string>{"start unit", "completed unit", "completed unit", "closed-watched unit",
                                             "closed-watched unit"}));
}

// The same seed gives the same fills and latencies.
TEST(SimulatedAdNetwork, HeadlessRunsRepeatUnderTheSameSeed) {
    // Plays 40 s of load, show and close under one seed and returns the frame number and outcome
    // of each load, so a shift in latency shows up as well as a different fill.
    auto run = [](uint64_t seed) {
        engine::RegisterEngineTypes();
        kits::RegisterKitTypes();
        engine::EngineConfig c;
        c.seed = seed;
        engine::Engine e(c);
        auto* net = engine::GameObject::Create("Net")->AddComponent<SimulatedAdNetwork>();
        net->initLatency = 0.0f;
        net->fillRate = 0.5f;
        std::vector<std::pair<int64_t, bool>> out;
        SimulatedAdNetwork::Listener l;
        l.onLoaded = [&](const std::string&, Kind) { out.emplace_back(engine::Time::frameCount(), true); };
        l.onLoadFailed = [&](const std::string&, Kind, SimulatedAdNetwork::AdError, const std::string&) {
            out.emplace_back(engine::Time::frameCount(), false);
        };
        net->SetListener(l);
        net->Initialize("app", "", false);
        for (int i = 0; i < 60 * 40; ++i) {
            // Asks once a second, starting at the second frame so that the zero-latency
            // initialisation has had a frame to finish. A request made while a load is still
            // running adds nothing.
            if (i % 60 == 1 && !net->IsReady("u", Kind::Interstitial)) net->Load("u", Kind::Interstitial);
            if (net->IsReady("u", Kind::Interstitial)) {
                // Showing uses the ad up and closing at once frees the network, so the next
                // request can load again.
                net->Show("u", Kind::Interstitial);
                net->CloseAd();
            }
            e.Frame(1.0 / 60);
        }
        return out;
    };
    const auto a = run(11);
    // Makes sure the runs produced enough outcomes for the comparisons below to mean something;
    // two empty lists would also be equal.
    EXPECT_GT(a.size(), 5u);
    EXPECT_EQ(a, run(11));
    EXPECT_NE(a, run(12));
}

} // namespace
