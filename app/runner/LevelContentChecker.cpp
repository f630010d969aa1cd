#include "app/runner/LevelContentChecker.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"

namespace app {

using nlohmann::json;

namespace {

const char* const kCatalogueType = "MissionManager";
const char* const kLevelType = "_LevelManager";
const char* const kLevelPrefix = "Mission_";

// Calls `visit` for every component of the given type in the file, with its JSON path.
void ForEachComponent(const json& object, const std::string& at, const char* type,
                      const std::function<void(const json&, const std::string&)>& visit) {
    if (!object.is_object()) return;
    if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
        for (size_t i = 0; i < comps->size(); ++i) {
            const json& c = (*comps)[i];
            if (c.is_object() && c.value("type", std::string()) == type)
                visit(c, at + "/components/" + std::to_string(i));
        }
    if (auto kids = object.find("children"); kids != object.end() && kids->is_array())
        for (size_t i = 0; i < kids->size(); ++i)
            ForEachComponent((*kids)[i], at + "/children/" + std::to_string(i), type, visit);
}

} // namespace

void LevelContentChecker::ForEachComponentInFile(const engine::Template& file, const char* type,
                                                 const std::function<void(const json&, const std::string&)>& visit) {
    const json& doc = file.doc();
    if (!doc.is_object()) return;
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) return;
    for (size_t i = 0; i < objects->size(); ++i) ForEachComponent((*objects)[i], "/objects/" + std::to_string(i), type, visit);
}

namespace {

size_t ArraySize(const json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && it->is_array() ? it->size() : 0;
}

void CheckCatalogue(engine::ContentLibrary& content, const engine::Template& file, const LevelContentChecker::Sink& error) {
    LevelContentChecker::ForEachComponentInFile(file, kCatalogueType, [&](const json& c, const std::string& at) {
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
                    found = engine::ContentLibrary::IsSafeName(scene) && content.FindScene(scene) != nullptr;
                } catch (const engine::ContentError&) {
                    found = true;  // the scene is there; its own error is reported where it is read
                }
                if (!found)
                    error(where + ": no scene \"" + scene + "\" (" + content.SceneFile(scene) + ") for level " +
                          std::to_string(s + 1) + " of \"" + mission.value("MissionName", std::string()) + "\"");
            }
        }
    });
}

void CheckLevelManagers(const engine::Template& file, const LevelContentChecker::Sink& error) {
    LevelContentChecker::ForEachComponentInFile(file, kLevelType, [&](const json& c, const std::string& at) {
        auto level = c.find("currentLevel");
        const std::string where = file.file() + ": " + at + "/currentLevel";
        if (level == c.end() || !level->is_object()) {
            error(where + ": missing (the level's waves, thresholds and player start)");
            return;
        }
        const size_t waves = ArraySize(*level, "Enemies");
        const size_t thresholds = ArraySize(*level, "nextWave");
        if (thresholds != waves)
            error(where + "/nextWave: " + std::to_string(thresholds) + " thresholds for " + std::to_string(waves) +
                  " waves (Enemies); every wave needs one");
        if (level->value("hasRGP", false) && ArraySize(*level, "hasRGPIn") != waves)
            error(where + "/hasRGPIn: " + std::to_string(ArraySize(*level, "hasRGPIn")) + " rocket flags for " +
                  std::to_string(waves) + " waves (Enemies); a level with hasRGP needs one per wave");
        const bool otherWin = level->value("isSpecialTask", false) || c.value("isToDefuseBomb", false) ||
                              (level->contains("GoToExractionPoint") && !(*level)["GoToExractionPoint"].is_null());
        if (waves == 0 && !otherWin)
            error(where + "/Enemies: no waves, and no special target, bomb or extraction point: the level cannot be won");
    });
}

bool RootHasLevelManager(const engine::Template& file) {
    bool found = false;
    const json& doc = file.doc();
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array() || objects->empty()) return false;
    const json& root = (*objects)[0];
    if (auto comps = root.find("components"); comps != root.end() && comps->is_array())
        for (const json& c : *comps) found = found || (c.is_object() && c.value("type", std::string()) == kLevelType);
    return found;
}

} // namespace

bool LevelContentChecker::IsLevelTemplate(const std::string& path) {
    const std::string prefix(kLevelPrefix);
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < path.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(path[i]))) return false;
    return true;
}

void LevelContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                const std::vector<std::string>& resources, const Sink& error) {
    auto each = [&](const engine::Template* t, bool levelTemplate) {
        if (!t) return;
        CheckCatalogue(content, *t, error);
        CheckLevelManagers(*t, error);
        if (levelTemplate && !RootHasLevelManager(*t))
            error(t->file() + ": /objects/0/components: no _LevelManager (a level template carries one on its root)");
    };
    // Files that cannot be read are reported by the validator's own pass; skip them here.
    for (const std::string& name : scenes) {
        try {
            each(content.FindScene(name), false);
        } catch (const engine::ContentError&) {
        }
    }
    for (const std::string& path : resources) {
        try {
            each(content.FindTemplate(path), IsLevelTemplate(path));
        } catch (const engine::ContentError&) {
        }
    }
}

} // namespace app
