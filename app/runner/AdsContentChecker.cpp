/*
 * Checks the advertising data of scenes and resource templates, then the build settings that data
 * depends on. Check visits each file once: the plan and promoted app checks report bad entries
 * through the sink, and the same visit notes whether a network adapter component is present. Only
 * after all files are seen does it know which settings keys are needed, so the settings come last.
 * Problems go to the sink and the walk carries on, so one run can report many.
 */
#include "app/runner/AdsContentChecker.h"

#include <nlohmann/json.hpp>

#include "app/runner/ComponentWalker.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"

namespace app {

using nlohmann::json;

namespace {

const char* const kOrchestrator = "UltimatePluginManager";
const char* const kUnity = "Unity_MobileAds";
const char* const kChartboost = "Chartboost_MobileAds";

// Goes from each orchestrator component through its two mission lists down to the single network
// number. A missing or wrongly typed level is passed over without a message; only the numbers
// themselves are judged here.
void CheckPlans(const engine::Template& file, const AdsContentChecker::Sink& error) {
    ComponentWalker::ForEach(file, kOrchestrator, [&](const json& c, const std::string& at) {
        auto plan = c.find("adsOnMissions");
        if (plan == c.end() || !plan->is_object()) return;
        for (const char* list : {"missionCompleteAds", "missionFailedAds"}) {
            auto entries = plan->find(list);
            if (entries == plan->end() || !entries->is_array()) continue;
            for (size_t e = 0; e < entries->size(); ++e) {
                const json& entry = (*entries)[e];
                auto types = entry.is_object() ? entry.find("adTypes") : entry.end();
                // The object test has to come first: for an entry that is no object, types is only
                // a placeholder and must not be dereferenced.
                if (!entry.is_object() || types == entry.end() || !types->is_array()) continue;
                for (size_t t = 0; t < types->size(); ++t) {
                    const json& v = (*types)[t];
                    // The type is tested before the value is read as an integer. 3 passes, while
                    // 4, -1, 2.0 and the text "1" are all reported.
                    if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() <= 3) continue;
                    error(file.file() + ": " + at + "/adsOnMissions/" + list + "/" + std::to_string(e) + "/adTypes/" +
                          std::to_string(t) + ": unknown ad network " + v.dump() +
                          " (expected 0 UnityAds, 1 GoogleAdMob, 2 Facebook or 3 Chartboost)");
                }
            }
        }
    });
}

bool IsWebLink(const std::string& url) {
    return url.rfind("https://", 0) == 0 ? url.size() > 8 : url.rfind("http://", 0) == 0 && url.size() > 7;
}

// Shared by both promoted app components, which differ only in their type and list field. An
// absent or empty list is accepted, so the weight rule applies only where there is something to
// choose from.
void CheckApps(const engine::Template& file, const char* type, const char* field, const AdsContentChecker::Sink& error) {
    ComponentWalker::ForEach(file, type, [&](const json& c, const std::string& at) {
        auto apps = c.find(field);
        if (apps == c.end() || !apps->is_array() || apps->empty()) return;
        const std::string where = file.file() + ": " + at + "/" + field;
        long long weight = 0;
        for (size_t i = 0; i < apps->size(); ++i) {
            const json& app = (*apps)[i];
            if (!app.is_object()) continue;
            const std::string entry = where + "/" + std::to_string(i);
            auto picture = app.find("gameSourceImage");
            if (picture == app.end() || !picture->is_string() || picture->get<std::string>().empty())
                error(entry + "/gameSourceImage: a promoted app needs a picture");
            auto link = app.find("urlGameLink");
            if (link == app.end() || !link->is_string() || !IsWebLink(link->get<std::string>()))
                error(entry + "/urlGameLink: expected an http or https store link");
            auto w = app.find("priorityToShow");
            // A missing or non-integer weight counts as 100 and a negative one as 0. Weights of -5
            // and 0 add up to 0 and are reported below; -5 and a missing one add up to 100 and
            // pass.
            weight += w != app.end() && w->is_number_integer() ? std::max<long long>(w->get<long long>(), 0) : 100;
        }
        if (weight <= 0) error(where + ": every weight (priorityToShow) is 0 or below: no app could be chosen");
    });
}

bool Uses(const engine::Template& file, const char* type) {
    bool found = false;
    ComponentWalker::ForEach(file, type, [&](const json&, const std::string&) { found = true; });
    return found;
}

} // namespace

void AdsContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                              const std::vector<std::string>& resources, const Sink& error) {
    bool unity = false, chartboost = false;
    auto visit = [&](const engine::Template* file) {
        if (!file) return;
        CheckPlans(*file, error);
        CheckApps(*file, "CustomAdsController", "adsData", error);
        CheckApps(*file, "CustomBannerAds", "selectedBannerAds", error);
        // Once a network has been found the flag short-circuits, so later files are not walked for
        // it again.
        unity = unity || Uses(*file, kUnity);
        chartboost = chartboost || Uses(*file, kChartboost);
    };
    // Files that do not load are reported where they are read.
    for (const std::string& name : scenes) {
        try {
            visit(content.FindScene(name));
        } catch (const engine::ContentError&) {
        }
    }
    for (const std::string& path : resources) {
        try {
            visit(content.FindTemplate(path));
        } catch (const engine::ContentError&) {
        }
    }
    // Keys are asked for only when some visited file uses the adapter, so content without ads
    // needs no network ids.
    std::vector<const char*> needed;
    if (unity) needed.push_back("unityAdsGameId");
    if (chartboost) {
        needed.push_back("chartboostAppId");
        needed.push_back("chartboostAppSignature");
    }
    for (const char* key : needed) {
        std::string value;
        try {
            value = content.Setting(key);
        } catch (const engine::ContentError&) {
            return;  // a broken settings file is reported on its own
        }
        if (value.empty())
            error(content.SettingsFile() + ": /" + key + ": missing (the ad network id this build is registered with)");
    }
}

} // namespace app
