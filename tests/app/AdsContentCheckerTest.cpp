// `fps validate` on advertising content: a copy of the shipped content with one
// breakage at a time reports it with the file and the JSON path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/ContentCopy.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path& kShipped = test::ShippedContent();

// Finds services by name, so the cases keep working when the children in the plugin file are
// reordered.
struct AdsContentCheckerTest : test::ContentCopyTest {
    AdsContentCheckerTest() : ContentCopyTest("fps_ads_checks") {}
    // The first component of the named service object in pluginMangers.
    static json& Service(json& d, const std::string& name) {
        // Returns a reference into d, so a case's edit changes the document itself rather than a
        // copy.
        for (json& child : d["objects"][0]["children"])
            if (child["name"] == name) return child["components"][0];
        // A renamed service stops the case here instead of leaving the content unbroken.
        throw std::runtime_error("no " + name);
    }
    // Builds the JSON path the checker should report, taking the child's index from the shipped
    // file. The edits below never move children, so that index also holds in the edited copy. An
    // unknown name gives "?", which makes the expected message wrong and the test fail.
    static std::string ServicePath(const std::string& name) {
        json d = json::parse(std::ifstream(kShipped / "resources" / "pluginMangers.json"));
        const json& kids = d["objects"][0]["children"];
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i]["name"] == name) return "/objects/0/children/" + std::to_string(i) + "/components/0";
        return "?";
    }
};

// Each case pairs one edit with the full expected message: file, JSON path and text. Rewording a
// message in the checker means changing it here too.
TEST_F(AdsContentCheckerTest, EachBadInputIsOneErrorWithFileAndPath) {
    using Case = Breakage;
    const std::string plugins = (content / "resources" / "pluginMangers.json").string();
    const std::string banner = (content / "resources" / "PrefabUI" / "CustomBanner.json").string();
    const std::string settings = (content / "settings.json").string();
    const std::string orchestrator = ServicePath("UltimatePluginManager");
    const std::string custom = ServicePath("CustomAdsController");
    // Wraps an edit of one service's component as a breakage to run later. The returned lambda
    // copies name and f because both parameters are gone by the time it runs.
    auto plugin = [&](const char* name, std::function<void(json&)> f) {
        return [=, this] { Edit("resources/pluginMangers.json", [&](json& d) { f(Service(d, name)); }); };
    };
    // In the first case 3 is a known network and 7 is not, so the path must end in index 1 of
    // adTypes, not 0.
    const Case cases[] = {
        {"an unknown network", plugin("UltimatePluginManager", [](json& c) { c["adsOnMissions"]["missionFailedAds"][2]["adTypes"] = {3, 7}; }),
         plugins + ": " + orchestrator + "/adsOnMissions/missionFailedAds/2/adTypes/1: unknown ad network 7 (expected 0 UnityAds, "
                                         "1 GoogleAdMob, 2 Facebook or 3 Chartboost)"},
        {"a promoted app without a picture", plugin("CustomAdsController", [](json& c) { c["adsData"][1].erase("gameSourceImage"); }),
         plugins + ": " + custom + "/adsData/1/gameSourceImage: a promoted app needs a picture"},
        {"a link that is not http or https",
         plugin("CustomAdsController", [](json& c) { c["adsData"][0]["urlGameLink"] = "market://details?id=com.example.x"; }),
         plugins + ": " + custom + "/adsData/0/urlGameLink: expected an http or https store link"},
        {"weights all zero or negative", [&] {
             Edit("resources/PrefabUI/CustomBanner.json", [](json& d) {
                 // Every weight becomes -1 and then the first becomes 0, so one list covers both
                 // zero and negative. The error names the whole list, since no single entry is at
                 // fault.
                 for (json& app : d["objects"][0]["components"][3]["selectedBannerAds"]) app["priorityToShow"] = -1;
                 d["objects"][0]["components"][3]["selectedBannerAds"][0]["priorityToShow"] = 0;
             });
         },
         banner + ": /objects/0/components/3/selectedBannerAds: every weight (priorityToShow) is 0 or below: no app could be chosen"},
        {"a missing network id", [&] { Edit("settings.json", [](json& d) { d.erase("chartboostAppSignature"); }); },
         settings + ": /chartboostAppSignature: missing (the ad network id this build is registered with)"},
    };
    ExpectEachIsTheOneError(cases);
}

} // namespace
