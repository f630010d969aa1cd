/*
 * Runs the campaign level checks over scene and template files, passing a message to the error
 * sink for each broken rule. Check hands every file it is given to CheckCatalogue and
 * CheckLevelManagers, which find their components by type through ComponentWalker. A file whose
 * resource path IsLevelTemplate accepts must also satisfy RootHasLevelManager. The checks keep no
 * state between files and return nothing, so the sink is the one way a problem gets out, and one
 * file can report several.
 */
#include "app/runner/LevelContentChecker.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "app/runner/ComponentWalker.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"
#include "game/campaign/InGameController.h"
#include "game/campaign/MissionNames.h"

namespace app {

using nlohmann::json;

namespace {

const char* const kCatalogueType = "MissionManager";
const char* const kLevelType = "_LevelManager";
const char* const kLevelPrefix = "Mission_";

// A missing key and a value that is not an array both count as 0, so the wave checks below can
// compare sizes without testing for presence first.
size_t ArraySize(const json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_array() ? it->size() : 0;
}

// Walks TotalMissions, then each mission's SceneName list, and looks every name up in the library.
// Entries of the wrong shape are passed over without a message. The indices go into the JSON path
// as they are, counted from 0, while the message counts levels from 1: SceneName/0 is reported as
// level 1.
void CheckCatalogue(engine::ContentLibrary& content, const engine::Template& file, const LevelContentChecker::Sink& error) {
    ComponentWalker::ForEach(file, kCatalogueType, [&](const json& c, const std::string& at) {
        auto missions = c.find("TotalMissions");
        if (missions == c.end() || !missions->is_array()) return;
        for (size_t m = 0; m < missions->size(); ++m) {
            const json& mission = (*missions)[m];
            auto scenes = mission.find("SceneName");
            if (!mission.is_object() || scenes == mission.end() || !scenes->is_array()) continue;
            for (size_t s = 0; s < scenes->size(); ++s) {
                const json& name = (*scenes)[s];
                if (!name.is_string()) continue;
                const std::string scene = name.get<std::string>();
                const std::string where = file.file() + ": " + at + "/TotalMissions/" + std::to_string(m) +
                                          "/SceneName/" + std::to_string(s);
                bool found = false;
                try {
                    // The name test comes first, so a name that IsSafeName refuses never reaches
                    // FindScene and is reported like a missing scene.
                    found = engine::ContentLibrary::IsSafeName(scene) && content.FindScene(scene) != nullptr;
                } catch (const engine::ContentError&) {
                    found = true;  // the scene is there; its own error is reported where it is read
                }
                if (!found)
                    error(where + ": no scene \"" + scene + "\" (" + content.SceneFile(scene) + ") for level " +
                          std::to_string(s + 1) + " of \"" + ComponentWalker::Text(mission, "MissionName") + "\"");
                // A campaign level's scene builds its level from a template of its own.
                if (ComponentWalker::Text(mission, "MissionName") != game::kCampaignMission) continue;
                // The template name is made from the index counted from 0, unlike the level number
                // in the messages. This check runs whether or not the scene was found, so one
                // entry can give two errors.
                const std::string level = game::InGameController::LevelTemplateName(static_cast<int>(s));
                bool built = false;
                try {
                    built = content.FindTemplate(level) != nullptr;
                } catch (const engine::ContentError&) {
                    built = true;  // there, and its own error is reported where it is read
                }
                if (!built)
                    error(where + ": no level template \"" + level + "\" (" + content.TemplateFile(level) +
                          ") for level " + std::to_string(s + 1) + " of the campaign");
            }
        }
    });
}

// Compares the arrays of currentLevel by length only; what the entries hold is not looked at.
// Without a currentLevel object there is nothing to compare, so that error ends the work on this
// component.
void CheckLevelManagers(const engine::Template& file, const LevelContentChecker::Sink& error) {
    ComponentWalker::ForEach(file, kLevelType, [&](const json& c, const std::string& at) {
        auto level = c.find("currentLevel");
        const std::string where = file.file() + ": " + at + "/currentLevel";
        if (level == c.end() || !level->is_object()) {
            error(where + ": missing (the level's waves, thresholds and player start)");
            return;
        }
        const size_t waves = ArraySize(*level, "Enemies");
        const size_t thresholds = ArraySize(*level, "nextWave");
        // With three entries in Enemies and no nextWave this reports 0 thresholds for 3 waves.
        if (thresholds != waves)
            error(where + "/nextWave: " + std::to_string(thresholds) + " thresholds for " + std::to_string(waves) +
                  " waves (Enemies); every wave needs one");
        // The flag array matters only when hasRGP is set; without it hasRGPIn may have any length
        // or be absent.
        if (ComponentWalker::Flag(*level, "hasRGP") && ArraySize(*level, "hasRGPIn") != waves)
            error(where + "/hasRGPIn: " + std::to_string(ArraySize(*level, "hasRGPIn")) + " rocket flags for " +
                  std::to_string(waves) + " waves (Enemies); a level with hasRGP needs one per wave");
        // isSpecialTask is read from currentLevel, but isToDefuseBomb from the component around
        // it. The contains test must come before the subscript, because reading an absent key of a
        // const json object is undefined. A null extraction point counts as none.
        const bool otherWin = ComponentWalker::Flag(*level, "isSpecialTask") || ComponentWalker::Flag(c, "isToDefuseBomb") ||
                              (level->contains("GoToExractionPoint") && !(*level)["GoToExractionPoint"].is_null());
        if (waves == 0 && !otherWin)
            error(where + "/Enemies: no waves, and no special target, bomb or extraction point: the level cannot be won");
    });
}

// Looks at the root's own components as written, so a manager on a child object does not count,
// nor one that would come from an included template. A file without a root object gives false.
bool RootHasLevelManager(const engine::Template& file) {
    bool found = false;
    const json* rootObject = ComponentWalker::Root(file);
    if (!rootObject) return false;
    const json& root = *rootObject;
    if (auto comps = root.find("components"); comps != root.end() && comps->is_array())
        for (const json& c : *comps) found = found || (c.is_object() && ComponentWalker::Text(c, "type") == kLevelType);
    return found;
}

} // namespace

// Accepts the prefix followed by one or more digits and nothing else: "Mission_12" passes,
// "Mission_" and "Mission_3b" do not.
bool LevelContentChecker::IsLevelTemplate(const std::string& path) {
    const std::string prefix(kLevelPrefix);
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < path.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(path[i]))) return false;
    return true;
}

void LevelContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                const std::vector<std::string>& resources, const Sink& error) {
    ComponentWalker::ForEachFile(content, scenes, resources, [&](const engine::Template& t, const std::string& resource) {
        CheckCatalogue(content, t, error);
        CheckLevelManagers(t, error);
        // The root is tested only for level templates; other files may do without a level manager.
        if (IsLevelTemplate(resource) && !RootHasLevelManager(t))
            error(t.file() + ": /objects/0/components: no _LevelManager (a level template carries one on its root)");
    });
}

} // namespace app
