/*
 * Puts the game's ad manager in an AdsWorld with two simulated ad networks and checks which ad
 * appears, what gets paid and what is logged. A typical test sets how well the networks fill, runs
 * the world until their caches have answered, calls a placement on w.ads, then reads the screen,
 * the balances or the pop-ups. A network ad that is up has to be closed and its cache refilled
 * before the next placement can be judged, which is the job of CloseAndReload.
 */
#include "tests/game/ads/AdsTestSupport.h"

#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"

using adstest::AdsWorld;
using game::AdsOnMission;
using kits::SimulatedAdNetwork;

namespace {

// The order of the list is the order in which an entry's networks are tried: with Chartboost
// before UnityAds, UnityAds gets its turn when Chartboost has nothing.
AdsOnMission::MissionAds Entry(std::vector<int> types) { return AdsOnMission::MissionAds{"", std::move(types)}; }

// Closes whatever network ad is up and waits until both networks are ready again.
void CloseAndReload(AdsWorld& w) {
    if (w.unityNet->IsShowing()) AdsWorld::CloseScreen(w.unityNet);
    if (w.chartboostNet->IsShowing()) AdsWorld::CloseScreen(w.chartboostNet);
    w.Frame();
    // Waits for both networks, so tests that set a fillRate to zero use Run with a fixed time
    // instead.
    w.RunUntilReady();
}

TEST(UltimatePluginManager, RemoveAdsIsComparedExactly) {
    struct Case {
        const char* value;
        bool removed;
    };
    for (const Case c : {Case{"true", true}, Case{"True", false}, Case{"TRUE", false}, Case{"yes", false}}) {
        SCOPED_TRACE(c.value);
        AdsWorld w(7, true, c.value);
        // No network has anything: every placement that falls back shows our own ad.
        w.unityNet->fillRate = w.chartboostNet->fillRate = 0.0f;
        // Long enough for the first cache requests to come back empty, so the placements below
        // meet networks that have already answered.
        w.Run(4.0);
        w.ads->ShowMissionCompleteAd(0);
        w.ads->ShowMissionFailedAd(0);
        w.ads->ShowRadomAdFromAll();
        w.ads->ShowAds_Chartboost_Facebook_Unity();
        w.ads->ShowAds_Facebook_Unity_Chartboost();
        w.Frame();
        // Five placements were called and their copies stay up side by side: "True" leaves all
        // five, "true" leaves none.
        EXPECT_EQ(w.CustomAdCopies(), c.removed ? 0u : 5u);
    }
}

TEST(UltimatePluginManager, WithAdsRemovedRewardedVideosStillStartAndPay) {
    AdsWorld w(7, true);
    w.Run(4.0);
    const int before = w.Grenades();
    // Asking for availability also starts the video, so this one call is both the question and the
    // request; no separate show call follows.
    ASSERT_TRUE(w.ads->isAnyRewardedVideoAvailable("Grenade"));
    w.Frame();
    // Either network may have been asked first, so the one to close is found by looking at the
    // screen.
    SimulatedAdNetwork* net = w.unityNet->IsShowing() ? w.unityNet : w.chartboostNet;
    // Lets the video play to its end before it is closed. Closing it sooner counts as skipped and
    // pays nothing.
    w.Run(5.2);
    AdsWorld::CloseScreen(net);
    w.Frame();
    EXPECT_EQ(w.Grenades(), before + 3);
    EXPECT_EQ(w.Count("ad_reward"), 1u);
}

TEST(UltimatePluginManager, TheLoadingAdShowsFirstThenEverySecondLoading) {
    AdsWorld w;
    w.RunUntilReady();
    std::vector<bool> shown;
    for (int i = 0; i < 5; ++i) {
        w.ads->LevelLoadingAd();
        // Sampled before CloseAndReload, which would take the ad down. Chartboost is ready again
        // at each loading, so the pattern comes from the counter alone.
        shown.push_back(w.chartboostNet->IsShowing());
        CloseAndReload(w);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_FALSE(w.unityNet->IsShowing());  // Chartboost only
}

TEST(UltimatePluginManager, TheLoadingAdCounterKeepsGrowingUntilChartboostIsReady) {
    AdsWorld w;
    w.chartboostNet->fillRate = 0.0f;
    w.Run(4.0);
    w.ads->LevelLoadingAd();
    w.ads->LevelLoadingAd();
    // A loading that finds no ad does not reset the counter: two refused calls leave it at 4, and
    // it returns to 0 once an ad is shown.
    EXPECT_EQ(game::UltimatePluginManager::loadingAdCounter.get(), 4);
    // The new rate does not help the request already under way. That one still comes back empty,
    // the next call renews it, and the call after that finds an ad.
    w.chartboostNet->fillRate = 1.0f;
    w.Run(1.5);  // the empty cache requested by the last "no" comes back
    w.ads->LevelLoadingAd();  // still nothing, and a new cache request
    EXPECT_FALSE(w.chartboostNet->IsShowing());
    w.Run(1.5);
    w.ads->LevelLoadingAd();
    EXPECT_TRUE(w.chartboostNet->IsShowing());
    EXPECT_EQ(game::UltimatePluginManager::loadingAdCounter.get(), 0);
}

TEST(UltimatePluginManager, AMissionPlanOfFiveEntries) {
    AdsWorld w;
    // The level number is the index into this plan, so levels 0 to 4 have an entry and 5 is the
    // first one past the end.
    w.ads->adsOnMissions.missionCompleteAds = {Entry({AdsOnMission::Chartboost}), Entry({1}), Entry({2}), Entry({1}),
                                               Entry({AdsOnMission::UnityAds})};
    w.RunUntilReady();
    w.ads->ShowMissionCompleteAd(4);
    EXPECT_EQ(w.Shown(), "UnityAds");
    CloseAndReload(w);
    // A negative level still gets an ad: Chartboost, the network that entry 0 names.
    w.ads->ShowMissionCompleteAd(-1);
    EXPECT_EQ(w.Shown(), "Chartboost");
    CloseAndReload(w);
    // Past the plan: the random network order, which still shows a network's ad.
    w.ads->ShowMissionCompleteAd(5);
    EXPECT_TRUE(game::UltimatePluginManager::isSelectedAdShown.get());
    // The order past the plan is random, so either network is accepted.
    EXPECT_TRUE(w.Shown() == "UnityAds" || w.Shown() == "Chartboost") << w.Shown();
}

TEST(UltimatePluginManager, EntriesWithoutAnAdapterOrEmptyGoStraightToCrossPromotion) {
    AdsWorld w;
    // An empty list, two networks without an adapter, and a number that is no known network.
    w.ads->adsOnMissions.missionFailedAds = {Entry({}), Entry({AdsOnMission::GoogleAdMob, AdsOnMission::Facebook}), Entry({9})};
    w.RunUntilReady();
    for (int level : {0, 1, 2}) {
        w.ads->ShowMissionFailedAd(level);
        // Both networks are ready here, so a screen from either would mean the plan's entry had
        // been passed over for another network.
        EXPECT_FALSE(w.unityNet->IsShowing());
        EXPECT_FALSE(w.chartboostNet->IsShowing());
    }
    EXPECT_EQ(w.CustomAdCopies(), 3u);
}

TEST(UltimatePluginManager, ChartboostBeforeUnityInOneEntry) {
    AdsWorld w;
    w.ads->adsOnMissions.missionCompleteAds = {Entry({AdsOnMission::Chartboost, AdsOnMission::UnityAds})};
    w.RunUntilReady();
    w.ads->ShowMissionCompleteAd(0);
    EXPECT_TRUE(w.chartboostNet->IsShowing());
    EXPECT_FALSE(w.unityNet->IsShowing());
    // Closed directly, because CloseAndReload would wait for Chartboost to fill again, and here it
    // has to come back empty. UnityAds was not shown and keeps its ad.
    AdsWorld::CloseScreen(w.chartboostNet);
    w.chartboostNet->fillRate = 0.0f;  // the next cache comes back empty
    w.Run(2.0);
    w.ads->ShowMissionCompleteAd(0);
    EXPECT_TRUE(w.unityNet->IsShowing());
}

TEST(UltimatePluginManager, MenuAdsShareACoolDownOfFifteenSecondsOfGameTime) {
    AdsWorld w;
    w.RunUntilReady();
    w.ads->ShowPauseMenuAd();
    EXPECT_EQ(w.Shown(), "UnityAds");
    EXPECT_TRUE(w.ads->disableSomeAds);
    CloseAndReload(w);
    // Both menus are refused by the same flag, although the settings menu has not shown an ad yet.
    w.ads->ShowPauseMenuAd();
    w.ads->ShowSettingMenuAd();
    EXPECT_EQ(w.Shown(), "");
    // Frozen: real time passes, the cool-down does not.
    engine::Time::SetTimeScale(0.0f);
    // More than fifteen seconds of real time, enough to end the cool-down if it ran on the real
    // clock.
    w.Run(20.0);
    w.ads->ShowPauseMenuAd();
    EXPECT_EQ(w.Shown(), "");
    EXPECT_TRUE(w.ads->disableSomeAds);
    engine::Time::SetTimeScale(1.0f);
    w.Run(8.0);  // at most 14 s of game time since the ad (the reload took 3-6 s)
    w.ads->ShowPauseMenuAd();
    EXPECT_EQ(w.Shown(), "");
    // Adds up to 18 to 21 s of game time since the ad: 3 to 6 for the reload, then 8, then 7. That
    // is past fifteen even with the quickest reload.
    w.Run(7.0);
    EXPECT_FALSE(w.ads->disableSomeAds);
    w.ads->ShowSettingMenuAd();
    EXPECT_EQ(w.Shown(), "UnityAds");
}

TEST(UltimatePluginManager, MenuAdsShowNothingWhenNoNetworkIsReady) {
    AdsWorld w;
    w.unityNet->fillRate = w.chartboostNet->fillRate = 0.0f;
    w.Run(4.0);
    w.ads->ShowPauseMenuAd();
    w.Frame();
    EXPECT_EQ(w.Shown(), "");
    // A request that showed nothing must not start the cool-down, or it would block the next menu
    // ad for no reason.
    EXPECT_FALSE(w.ads->disableSomeAds);
}

TEST(UltimatePluginManager, RewardedVideosAskUnityAdsFirstThreeTimesInFour) {
    AdsWorld w;
    w.RunUntilReady();
    int unityFirst = 0, chartboostFirst = 0;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(w.ads->isAnyRewardedVideoAvailable("FreeCash"));
        (w.unityNet->IsShowing() ? unityFirst : chartboostFirst) += 1;
        EXPECT_NE(w.unityNet->IsShowing(), w.chartboostNet->IsShowing());  // one video per request
        CloseAndReload(w);
    }
    // Together the two bounds accept 4 to 13 Chartboost videos out of 40, around the expected 10.
    // With 13 there are 27 from UnityAds, just over twice as many; with 14 the second check fails.
    EXPECT_GT(chartboostFirst, 3);
    EXPECT_GT(unityFirst, 2 * chartboostFirst);
    // Every video was closed early: nothing paid, one pop-up each.
    EXPECT_EQ(w.Cash(), 0);
    EXPECT_EQ(w.PopUps().size(), 40u);
}

TEST(UltimatePluginManager, NoRewardedVideoReadyAnswersFalseAndPaysNothing) {
    AdsWorld w;
    w.unityNet->fillRate = w.chartboostNet->fillRate = 0.0f;
    w.Run(4.0);
    const int before = w.Grenades();
    EXPECT_FALSE(w.ads->isAnyRewardedVideoAvailable("Grenade"));
    // Longer than a whole video takes, so a late payment would show up as well.
    w.Run(7.0);
    EXPECT_EQ(w.Grenades(), before);
}

TEST(UltimatePluginManager, RewardKindsPayTheirAmountsAndOnlyInExactCase) {
    struct Case {
        const char* kind;
        int cash, grenades, medikits;
    };
    // The number in "FreeCash200" is not the amount: it pays 500, the same as "FreeCash". The last
    // four rows match no kind and pay nothing.
    const Case cases[] = {{"FreeCash", 500, 0, 0},      {"FreeCash200", 500, 0, 0}, {"Grenade", 0, 3, 0},
                          {"WatchVideoForGranades", 0, 3, 0}, {"MediKit", 0, 0, 1},   {"freecash200", 0, 0, 0},
                          {"GRENADE", 0, 0, 0},          {"Medikit", 0, 0, 0},       {"", 0, 0, 0}};
    AdsWorld w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Balances carry over from one row to the next, so each row is judged by its difference.
        const int cash = w.Cash(), grenades = w.Grenades(), medikits = engine::PlayerPrefs::GetInt("mediKitPack");
        w.ads->OnVideoComplete(c.kind);
        EXPECT_EQ(w.Cash() - cash, c.cash);
        EXPECT_EQ(w.Grenades() - grenades, c.grenades);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("mediKitPack") - medikits, c.medikits);
    }
    // Only "FreeCash200" brings its own pop-up.
    EXPECT_EQ(w.PopUps(), (std::vector<std::pair<std::string, std::string>>{
                              {"REWARDED VIDEO COMPLETE", "CONGRATULATIONS YOU HAVE BEEN REWARDED WITH 500 CASH"}}));
}

TEST(UltimatePluginManager, TheNoRewardPopUpShowsOverAnySceneAndLeavesNothingWhenClosed) {
    AdsWorld w;
    // Lets the world settle first, so that objects made or removed on the first frame do not
    // disturb the count.
    w.Frame();
    size_t before = 0;
    w.engine->ForEachObject([&](engine::GameObject&) { ++before; });
    w.ads->OpenAdSkippedPopUp(game::UltimatePluginManager::kNotWatched);
    game::GenericPopUp* popUp = engine::FindObjectOfType<game::GenericPopUp>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_NE(popUp->gameObject().GetComponent<engine::Canvas>(), nullptr);  // its own canvas
    EXPECT_EQ(popUp->ButtonText->text(), "CLOSE");
    EXPECT_FALSE(popUp->ExitButton->activeSelf());
    popUp->gameObject().transform().Find("MainButton")->gameObject().GetComponent<engine::Button>()->Press();
    // Destroyed objects go at the end of a frame, so the second count has to wait for one.
    w.Frame();
    size_t after = 0;
    w.engine->ForEachObject([&](engine::GameObject&) { ++after; });
    EXPECT_EQ(after, before);
}

TEST(UltimatePluginManager, PopUpsNeedTheirTemplate) {
    AdsWorld w;
    // With the template handle empty, both ways of opening a pop-up do nothing.
    w.ads->genericPopUpWithCanvas = {};
    w.ads->OpenAdSkippedPopUp(game::UltimatePluginManager::kNotWatched);
    w.ads->GenericPopUpPopUp("A", "B");
    EXPECT_TRUE(w.PopUps().empty());
}

TEST(UltimatePluginManager, AnalyticsWrappersWriteTheLocalFileWithTheirArguments) {
    AdsWorld w;
    w.ads->UnityAnalyticsScreenVisit("InGameScreen");
    w.ads->UnityAnalytics_LevelStart(3);
    w.ads->UnityAnalytics_LevelStart("Mission_1", 3);
    w.ads->UnityAnalytics_LevelComplete("Mission_1", 4);
    w.ads->UnityAnalytics_LevelFailed(2);
    w.ads->UnityAnalytics_CustomEvent("shop", "item", "grenade");
    w.ads->UnityAnalytics_CustomEvent("opened");
    std::vector<std::string> lines;
    // The JSON library keeps object keys in alphabetical order, so level_index comes before
    // level_name whatever order the wrapper sets them in.
    for (const auto& e : test::TraceEvents(w.trace, "analytics")) lines.push_back(e["name"].get<std::string>() + " " + e["params"].dump());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"(screen_visit {"screen_name":"InGameScreen"})", R"(level_start {"level_index":3})",
                         R"(level_start {"level_index":3,"level_name":"Mission_1"})",
                         R"(level_complete {"level_index":4,"level_name":"Mission_1"})", R"(level_fail {"level_index":2})",
                         R"(shop {"item":"grenade"})", R"(opened {})"}));
}

} // namespace
