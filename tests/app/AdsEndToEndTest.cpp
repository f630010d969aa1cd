// Advertising played through the real binary, headless, the way a tester drives it:
// the pause interstitial and its cool-down, a won level's ad plan, the rewarded
// grenade video watched and closed early, the remove-ads flag and the cross-promotion
// ad when no network has anything. Checked on the store, the analytics file and the
// trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ScriptedRun.h"
#include "tests/support/TestFiles.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kShipped = fs::path(FPS_TEST_FIXTURES) / ".." / ".." / "content";
// The shipped networks' ad lasts this long; a close after it counts as watched.
constexpr double kAdSeconds = 5.0;

struct AdsRun : test::ScriptedRun {
    std::vector<json> analytics;
};

struct AdsEndToEndTest : ::testing::Test {
    test::TempDir dir{"fps_ads_e2e"};
    std::string prefs = (dir.path / "prefs.sqlite").string();
    std::string contentDir = kShipped.string();

    void SetPref(const std::string& key, const std::string& value) {
        const test::ProcessResult r = test::SetPref(prefs, key, "string", value);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // A copy of the shipped content whose networks never fill a request.
    void UseEmptyNetworks() {
        const fs::path copy = dir.path / "content";
        fs::copy(kShipped, copy, fs::copy_options::recursive);
        const fs::path file = copy / "resources" / "pluginMangers.json";
        json doc = json::parse(std::ifstream(file));
        for (json& child : doc["objects"][0]["children"])
            for (json& c : child["components"])
                if (c["type"] == "SimulatedAdNetwork") c["fillRate"] = 0.0;
        std::ofstream(file) << doc.dump(2);
        contentDir = copy.string();
    }

    AdsRun Play(const std::string& script) {
        AdsRun run{test::RunScript(dir.path, script, test::ScriptOptions().Prefs(prefs).Args({"--content", contentDir})), {}};
        if (fs::exists(dir.path / "analytics.jsonl")) run.analytics = test::ReadJsonLines(dir.path / "analytics.jsonl");
        return run;
    }

    // Consent, the campaign's first level, the objective tapped away; the networks have
    // had time to fill by 9 s.
    static std::string Opening() {
        return "0.5 call StarterScriptConsent.AcceptBtnClicked\n"
               "2.0 call MissionManager.SetSelectedMission Mission_1\n"
               "2.1 load Level_1\n"
               "5.6 tap TapToPlay\n";
    }

    static std::vector<const json*> Events(const std::vector<json>& trace, const std::string& kind) {
        std::vector<const json*> out;
        for (const json& e : trace)
            if (e.value("event", "") == kind) out.push_back(&e);
        return out;
    }
    static const json* Instantiated(const std::vector<json>& trace, const std::string& tmpl) {
        for (const json& e : trace)
            if (e.value("event", "") == "instantiate" && e.value("template", "") == tmpl) return &e;
        return nullptr;
    }
    static std::vector<const json*> Interstitials(const std::vector<json>& trace) {
        std::vector<const json*> out;
        for (const json* e : Events(trace, "ad_show"))
            if (!(*e)["rewarded"].get<bool>()) out.push_back(e);
        return out;
    }
};

TEST_F(AdsEndToEndTest, PauseShowsAnInterstitialAtMostOncePerCoolDownOfGameTime) {
    std::ostringstream s;
    s << Opening()
      << "9.0 tap PauseButton\n"
      << "10.0 tap AdScreen/CloseButton\n"
      << "10.5 tap ResumeButton\n"
      << "12.0 tap PauseButton\n"   // within the cool-down: no ad
      << "20.0 tap ResumeButton\n"  // 7.5 s paused: the cool-down stood still
      << "24.0 tap PauseButton\n"   // 14.5 s of game time, within 9 + 15: no ad
      << "24.5 tap ResumeButton\n"
      << "36.0 tap PauseButton\n"   // 26 s of game time: past it
      << "37.0 quit\n";
    const AdsRun run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const auto shown = Interstitials(run.trace);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_GE((*shown[1])["time"].get<double>() - (*shown[0])["time"].get<double>(), 15.0);
    EXPECT_EQ(Events(run.trace, "ad_close").size(), 1u);
}

TEST_F(AdsEndToEndTest, AWonLevelWalksItsPlanAndTheAnalyticsFileHasTheLevel) {
    const AdsRun run = Play(Opening() + "9.0 call InGameController.MissionComplete\n16.0 quit\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const json* panel = Instantiated(run.trace, "PrefabUI/MissionCompleted");
    ASSERT_NE(panel, nullptr);
    const auto shown = Interstitials(run.trace);
    ASSERT_EQ(shown.size(), 1u);
    // The first level's plan asks Unity Ads, then Chartboost, 1.5 s into the panel.
    const std::string network = (*shown[0])["network"];
    EXPECT_TRUE(network == "Unity Ads" || network == "Chartboost") << network;
    EXPECT_NEAR((*shown[0])["time"].get<double>() - (*panel)["time"].get<double>(), 1.5, 0.05);
    EXPECT_EQ(Instantiated(run.trace, "PrefabUI/CustomAd"), nullptr);

    std::vector<std::string> events;
    for (const json& e : run.analytics) events.push_back(e["event"].get<std::string>() + " " + e["params"].dump());
    EXPECT_EQ(events, (std::vector<std::string>{R"(screen_visit {"screen_name":"InGameScreen"})", R"(level_start {"level_index":0})",
                                                R"(level_complete {"level_index":1})",
                                                R"(level_complete {"level_index":1,"level_name":"Mission_1"})"}));
    // The network credentials are build settings; they are nowhere in the trace or analytics.
    std::ifstream t(dir.path / "trace.jsonl");
    const std::string all((std::istreambuf_iterator<char>(t)), std::istreambuf_iterator<char>());
    for (const char* secret : {"4871023", "5f2a9c1e8d4b7a0012c3e456", "9b1e47c2d05f8a36e1c4b7d29a0f6e3c51b8d4a7"}) {
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
        for (const std::string& e : events) EXPECT_EQ(e.find(secret), std::string::npos);
    }
}

TEST_F(AdsEndToEndTest, TheGrenadeVideoWatchedToTheEndPaysThreeAndOpensTheSuccessPanel) {
    std::ostringstream s;
    s << Opening() << "8.8 call InGameUIController.OpenGrenadeVideoPanel\n9.0 call InGameUIController.WatchVideoToGetGrenade\n"
      << 9.1 + kAdSeconds + 0.5 << " tap AdScreen/CloseButton\n"
      << 9.1 + kAdSeconds + 1.0 << " tap Play/HUD/GrenadeVideoPanel/VideoSuccessfulPanle/OkButton\n"  // only when it is open
      << 9.1 + kAdSeconds + 1.5 << " quit\n";
    const AdsRun run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.prefs.at("totalGrenades"), "5");  // 2 at the first run, and 3
    const auto rewards = Events(run.trace, "ad_reward");
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ((*rewards[0])["reward"], "Grenade");
    EXPECT_EQ((*rewards[0])["amount"], 3);
    EXPECT_TRUE(Events(run.trace, "ad_popup").empty());
}

TEST_F(AdsEndToEndTest, AVideoClosedEarlyPaysNothingAndSaysSo) {
    std::ostringstream s;
    s << Opening() << "8.8 call InGameUIController.OpenGrenadeVideoPanel\n9.0 call InGameUIController.WatchVideoToGetGrenade\n"
      << "10.5 tap AdScreen/CloseButton\n"
      << "11.5 tap PopUp/MainButton\n"  // the pop-up's button closes it
      << "12.0 quit\n";
    const AdsRun run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.prefs.at("totalGrenades"), "2");
    EXPECT_TRUE(Events(run.trace, "ad_reward").empty());
    const auto popups = Events(run.trace, "ad_popup");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ((*popups[0])["title"], "NO REWARD");
    EXPECT_EQ((*popups[0])["message"], "YOU DID NOT WATCH THE WHOLE VIDEO");
}

TEST_F(AdsEndToEndTest, WithAdsRemovedNoInterstitialNorCrossPromotionButRewardedVideosPay) {
    SetPref("remove_ads", "true");
    std::ostringstream s;
    s << Opening() << "9.0 tap PauseButton\n"
      << "9.5 tap ResumeButton\n"
      << "9.8 call InGameUIController.OpenGrenadeVideoPanel\n"
      << "10.0 call InGameUIController.WatchVideoToGetGrenade\n"
      << 10.1 + kAdSeconds + 0.5 << " tap AdScreen/CloseButton\n"
      << "16.5 tap Play/HUD/GrenadeVideoPanel/VideoSuccessfulPanle/OkButton\n"
      << "17.0 call InGameController.MissionComplete\n"
      << "23.0 quit\n";
    const AdsRun run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    ASSERT_NE(Instantiated(run.trace, "PrefabUI/MissionCompleted"), nullptr);
    EXPECT_TRUE(Interstitials(run.trace).empty());
    EXPECT_EQ(Instantiated(run.trace, "PrefabUI/CustomAd"), nullptr);
    EXPECT_EQ(run.prefs.at("totalGrenades"), "5");
}

TEST_F(AdsEndToEndTest, WithNoNetworkReadyTheCrossPromotionAdShowsAndOpensItsStorePage) {
    UseEmptyNetworks();
    std::ostringstream s;
    s << Opening() << "9.0 tap PauseButton\n"  // the pause menu has no fallback
      << "9.5 tap ResumeButton\n"
      << "9.8 call InGameUIController.OpenGrenadeVideoPanel\n"
      << "10.0 call InGameUIController.WatchVideoToGetGrenade\n"
      << "10.5 tap Play/HUD/GrenadeVideoPanel/VideoNotAvaiblePanel/OkButton\n"
      << "11.0 call InGameController.MissionComplete\n"
      << "16.0 tap CustomAd/InstallButton\n"
      << "17.0 quit\n";
    const AdsRun run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_TRUE(Events(run.trace, "ad_show").empty());
    const json* panel = Instantiated(run.trace, "PrefabUI/MissionCompleted");
    const json* custom = Instantiated(run.trace, "PrefabUI/CustomAd");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(custom, nullptr);
    EXPECT_NEAR((*custom)["time"].get<double>() - (*panel)["time"].get<double>(), 1.5, 0.05);
    const auto opened = Events(run.trace, "open_url");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ((*opened[0])["url"].get<std::string>().rfind("https://play.google.com/store/apps/details?id=com.example.", 0), 0u);
    EXPECT_TRUE((*opened[0])["accepted"].get<bool>());
    EXPECT_EQ(run.prefs.at("totalGrenades"), "2");
}

} // namespace

// Free cash in the main menu: the offer's pop-up starts a rewarded video; watched to
// the end it pays 500 into the wallet.
TEST_F(AdsEndToEndTest, FreeCashInTheMenuPaysItsAmountAfterTheVideo) {
    std::ostringstream s;
    s << "0.5 call StarterScriptConsent.AcceptBtnClicked\n"
      << "8.0 tap FreeCashButton\n"
      << "8.5 tap PopUp/MainButton\n"
      << 8.6 + kAdSeconds + 0.5 << " tap AdScreen/CloseButton\n"
      << 8.6 + kAdSeconds + 1.5 << " quit\n";
    const AdsRun run = Play(s.str());
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.prefs.at("TotalCoins"), "500");
    const auto rewards = Events(run.trace, "ad_reward");
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ((*rewards[0])["reward"], "FreeCash");
    EXPECT_EQ((*rewards[0])["amount"], 500);
}
