/*
 * Runs the two ad adapters against simulated networks and checks what reaches the player: rewards
 * paid, pop-ups shown and ads loaded again. A typical test waits until ads are ready, shows one,
 * lets frames pass, presses the close button and runs on so that the reports arrive. Results are
 * read from the saved balances, the pop-ups in the scene and the trace. How long a video has run
 * before it is closed decides whether it counts as watched.
 */
#include "tests/game/ads/AdsTestSupport.h"

using adstest::AdsWorld;
using game::Unity_MobileAds;
using kits::SimulatedAdNetwork;
using Kind = SimulatedAdNetwork::AdKind;

namespace {

// Title and message of the pop-up for a video closed too early, in the order PopUps() returns
// them.
const std::pair<std::string, std::string> kNoReward{"NO REWARD", "YOU DID NOT WATCH THE WHOLE VIDEO"};

TEST(UnityAdsAdapter, InitialisesWithTheBuildsGameIdAndKeepsOneAdOfEachKindLoaded) {
    AdsWorld w;
    EXPECT_EQ(w.unity->interstitialPlacementId, "Android_Interstitial");
    EXPECT_EQ(w.unity->rewardedPlacementId, "Android_Rewarded");
    EXPECT_TRUE(w.unityNet->testMode());
    w.RunUntilReady();
    EXPECT_TRUE(w.unity->isInitialized);
    EXPECT_EQ(w.LogCount("Unity Ads initialization complete."), 1u);
    EXPECT_EQ(w.LogCount("Ad Loaded: Android_Interstitial"), 1u);
    // The game id is a build setting and never reaches the trace.
    std::ifstream in(w.trace);
    // Reads the raw file instead of parsed events, so the search covers every field of every
    // event.
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("4871023"), std::string::npos);
    EXPECT_EQ(all.find("5f2a9c1e8d4b7a0012c3e456"), std::string::npos);
}

TEST(UnityAdsAdapter, WithAdsRemovedInterstitialsNeitherLoadNorShowButRewardedVideosDo) {
    AdsWorld w(7, true);
    // RunUntilReady() cannot be used here: it waits for the interstitial too, which never loads
    // with ads removed, and would fail after 20 seconds.
    w.Run(6.0);
    EXPECT_FALSE(w.unity->interstitialAdReady);
    EXPECT_TRUE(w.unity->rewardedAdReady);
    w.unityNet->fillRate = 1.0f;
    w.unity->ShowInterstitial();
    w.Frame();
    EXPECT_FALSE(w.unityNet->IsShowing());
    const int before = w.Grenades();
    w.unity->ShowRewardedAd("Grenade");
    // 5.2 seconds is enough for the video to count as completed; the tests that run it for 1 or 2
    // seconds get no reward.
    w.Run(5.2);
    AdsWorld::CloseScreen(w.unityNet);
    w.Frame();
    EXPECT_EQ(w.Grenades(), before + 3);
}

TEST(UnityAdsAdapter, ADoubleCompletionReportPaysOnceAndLogsTheSecond) {
    AdsWorld w;
    // Makes the network report the same completion twice. One report pays the 3 grenades, the
    // other is only logged as "Deal MultiCallBack", and no reward type is left owing.
    w.unityNet->repeatCompletionReport = true;
    w.RunUntilReady();
    const int before = w.Grenades();
    w.unity->ShowRewardedAd("Grenade");
    w.Run(5.2);
    AdsWorld::CloseScreen(w.unityNet);
    w.Frame();
    EXPECT_EQ(w.Grenades(), before + 3);
    EXPECT_EQ(w.LogCount("Unity Ads Rewarded Ad Completed"), 1u);
    EXPECT_EQ(w.LogCount("Deal MultiCallBack"), 1u);
    EXPECT_TRUE(w.unity->rewardType.empty());
}

TEST(UnityAdsAdapter, ClosedEarlyPaysNothingAndShowsNoRewardOnlyForTheRewardedPlacement) {
    AdsWorld w;
    w.RunUntilReady();
    const int before = w.Grenades();
    w.unity->ShowRewardedAd("Grenade");
    w.Run(1.0);
    AdsWorld::CloseScreen(w.unityNet);
    w.Frame();
    EXPECT_EQ(w.Grenades(), before);
    EXPECT_EQ(w.PopUps(), (std::vector<std::pair<std::string, std::string>>{kNoReward}));
    EXPECT_TRUE(w.unity->rewardType.empty());

    // A skipped interstitial: no pop-up.
    w.unity->ShowInterstitial();
    w.Run(1.0);
    AdsWorld::CloseScreen(w.unityNet);
    w.Frame();
    // Still the one pop-up from the rewarded video, while ad_close has counted both closings.
    EXPECT_EQ(w.PopUps().size(), 1u);
    EXPECT_EQ(w.Count("ad_close"), 2u);
}

TEST(UnityAdsAdapter, LeavingTheSceneWhileTheVideoIsUpStillPaysOnce) {
    AdsWorld w;
    w.RunUntilReady();
    const int before = w.Grenades();
    w.unity->ShowRewardedAd("Grenade");
    w.Run(5.2);
    // The scene changes after the video has run its length but before it is closed, so the payment
    // must not depend on objects of the old scene.
    w.engine->services().scenes.LoadNow("Sandbox");
    w.Frame();
    AdsWorld::CloseScreen(w.unityNet);  // the ad outlived the scene under it
    w.Run(0.5);
    EXPECT_EQ(w.Grenades(), before + 3);
    EXPECT_EQ(w.Count("ad_reward"), 1u);
}

TEST(UnityAdsAdapter, TheUndeterminedStatePaysNothingAndKeepsTheRewardOwed) {
    AdsWorld w;
    w.unity->rewardType = "Grenade";
    const int before = w.Grenades();
    // Calls the adapter's callback directly, without a show, to deliver a state that is neither
    // completed nor skipped.
    w.unity->OnUnityAdsShowComplete("Android_Rewarded", Unity_MobileAds::ShowCompletionState::UNKNOWN);
    w.Frame();
    EXPECT_EQ(w.Grenades(), before);
    EXPECT_TRUE(w.PopUps().empty());
    EXPECT_EQ(w.unity->rewardType, "Grenade");
}

TEST(UnityAdsAdapter, EachNotReadyAnswerPostponesTheLoad) {
    AdsWorld w;
    w.Run(1.5);  // initialised; the first loads are on their way
    ASSERT_TRUE(w.unity->isInitialized);
    w.Run(2.0);
    ASSERT_TRUE(w.unity->interstitialAdReady);
    // Use the ad up; then ask every second: the 2-5 s reload never gets to run.
    w.unity->ShowInterstitial();
    w.Run(5.2);
    AdsWorld::CloseScreen(w.unityNet);
    const size_t loadsBefore = w.LogCount("Loading Ad: Android_Interstitial");
    // Eight seconds of asking is longer than the longest reload delay of 5 s, so without the
    // postponement a load would have been logged by now.
    for (int i = 0; i < 8; ++i) {
        EXPECT_FALSE(w.unity->IsInterstitialLoaded());
        w.Run(1.0);
    }
    EXPECT_EQ(w.LogCount("Loading Ad: Android_Interstitial"), loadsBefore);
    EXPECT_TRUE(w.unity->IsLoading());
    // The last question was asked a second before the loop ended, which gives 7 quiet seconds:
    // enough for a 5 s delay and the 1 s load.
    w.Run(6.0);  // left alone, it loads
    EXPECT_GT(w.LogCount("Loading Ad: Android_Interstitial"), loadsBefore);
    EXPECT_TRUE(w.unity->interstitialAdReady);
}

TEST(UnityAdsAdapter, AnAdLoadedForAnUnknownUnitChangesNothing) {
    AdsWorld w;
    w.unity->OnUnityAdsAdLoaded("Banner_Android");
    EXPECT_FALSE(w.unity->interstitialAdReady);
    EXPECT_FALSE(w.unity->rewardedAdReady);
}

TEST(ChartboostAdapter, DismissedHalfwayShowsNoRewardAndCompletedThenDismissedPaysOnce) {
    AdsWorld w;
    w.chartboostNet->repeatCompletionReport = true;
    w.RunUntilReady();
    EXPECT_EQ(w.chartboostNet->consent(), "behavioral");
    // Read once for both halves: the early dismissal must leave the cash as it is, and the
    // completed video must add 500 to this same amount.
    const int cash = w.Cash();
    w.chartboost->ShowChartboostRewarded("FreeCash");
    w.Run(2.0);
    AdsWorld::CloseScreen(w.chartboostNet);
    w.Frame();
    EXPECT_EQ(w.Cash(), cash);
    EXPECT_EQ(w.PopUps(), (std::vector<std::pair<std::string, std::string>>{kNoReward}));

    w.Run(2.0);  // the next rewarded video was cached on close
    ASSERT_TRUE(w.chartboost->HasChartboostRewarded());
    w.chartboost->ShowChartboostRewarded("FreeCash");
    w.Run(5.2);
    AdsWorld::CloseScreen(w.chartboostNet);
    w.Frame();
    EXPECT_EQ(w.Cash(), cash + 500);  // reported twice, paid once
    EXPECT_TRUE(w.chartboost->isVideoCompletedBeforeDismissed);
    // The pop-up left from the early dismissal is still the only one, so the completed video added
    // none.
    EXPECT_EQ(w.PopUps().size(), 1u);
}

TEST(ChartboostAdapter, NotCachedAnswersAskForACacheAndAClosedInterstitialAsksForTheNext) {
    AdsWorld w;
    // With no fills each question is answered with no, and each must start a cache request of its
    // own. The 3.5 s between them outlasts the 1 s load.
    w.chartboostNet->fillRate = 0.0f;
    w.Run(3.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(w.chartboost->HasChartboostInterstial());
        EXPECT_GT(w.chartboostNet->pendingEvents(), 0u);  // a cache request is on its way
        w.Run(3.5);
    }
    w.chartboostNet->fillRate = 1.0f;
    // This question is needed: it sends the request that can now be filled, and 1 s later the ad
    // is there.
    EXPECT_FALSE(w.chartboost->HasChartboostInterstial());
    w.Run(1.5);
    ASSERT_TRUE(w.chartboost->HasChartboostInterstial());
    w.chartboost->ShowChartboostInterstitial();
    w.Frame();
    EXPECT_EQ(w.LogCount("didDisplayInterstitial: Default"), 1u);
    AdsWorld::CloseScreen(w.chartboostNet);
    // Nobody asks for an interstitial in this time, so the one found afterwards was requested by
    // the closing itself.
    w.Run(1.5);
    EXPECT_TRUE(w.chartboost->HasChartboostInterstial());
}

TEST(ChartboostAdapter, WithAdsRemovedTheInterstitialIsNotShownButRewardedVideosAre) {
    AdsWorld w(7, true);
    w.Run(4.0);
    // Unlike the Unity adapter, this one still caches interstitials with ads removed and refuses
    // only when asked to show one.
    ASSERT_TRUE(w.chartboost->HasChartboostInterstial());
    w.chartboost->ShowChartboostInterstitial();
    w.Frame();
    EXPECT_FALSE(w.chartboostNet->IsShowing());
    w.chartboost->ShowChartboostRewarded("FreeCash200");
    w.Frame();
    EXPECT_TRUE(w.chartboostNet->IsShowing());
}

} // namespace
