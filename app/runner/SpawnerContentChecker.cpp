#include "app/runner/SpawnerContentChecker.h"

#include <nlohmann/json.hpp>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"

namespace app {

using nlohmann::json;

namespace {

const char* const kSpawnerTypes[] = {"WS_EnemySpawner", "WS_Spawner"};
const char* const kPathName = "Waypoints";

bool IsSpawner(const json& component) {
    if (!component.is_object()) return false;
    const std::string type = component.value("type", std::string());
    for (const char* t : kSpawnerTypes)
        if (type == t) return true;
    return false;
}

void CheckSpawner(const json& c, bool fromTemplate, const std::string& where, const SpawnerContentChecker::Sink& error) {
    const std::string type = c.value("type", std::string());
    if (auto count = c.find("ObjectCount"); count != c.end()) {
        if (count->is_number() && count->get<double>() <= 0.0)
            error(where + "/ObjectCount: " + count->dump() + ": the " + type +
                  " spawns only while fewer \"Enemy\" objects are alive than this, so it never spawns");
    } else if (!fromTemplate) {
        error(where + "/ObjectCount: missing: the " + type + " needs the number of \"Enemy\" objects to keep alive");
    }
    if (auto radius = c.find("Radiun"); radius != c.end() && radius->is_number() && radius->get<double>() < 0.0)
        error(where + "/Radiun: " + radius->dump() + ": the spawn spread cannot be below 0");
}

void Visit(const json& object, const std::string& at, const std::string& file, const SpawnerContentChecker::Sink& error) {
    if (!object.is_object()) return;
    const bool fromTemplate = object.contains("template");
    if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
        for (size_t i = 0; i < comps->size(); ++i)
            if (IsSpawner((*comps)[i]))
                CheckSpawner((*comps)[i], fromTemplate, file + ": " + at + "/components/" + std::to_string(i), error);
    auto kids = object.find("children");
    const bool hasKids = kids != object.end() && kids->is_array() && !kids->empty();
    if (object.value("name", std::string()) == kPathName && !hasKids && !fromTemplate)
        error(file + ": " + at + "/children: the waypoint path \"" + kPathName +
              "\" has no points (its children, in order, are the path)");
    if (hasKids)
        for (size_t i = 0; i < kids->size(); ++i) Visit((*kids)[i], at + "/children/" + std::to_string(i), file, error);
}

void CheckFile(const engine::Template& file, const SpawnerContentChecker::Sink& error) {
    const json& doc = file.doc();
    if (!doc.is_object()) return;
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) return;
    for (size_t i = 0; i < objects->size(); ++i) Visit((*objects)[i], "/objects/" + std::to_string(i), file.file(), error);
}

} // namespace

void SpawnerContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                  const std::vector<std::string>& resources, const Sink& error) {
    // Files that cannot be read are reported by the validator's own pass; skip them here.
    for (const std::string& name : scenes) {
        try {
            if (const engine::Template* t = content.FindScene(name)) CheckFile(*t, error);
        } catch (const engine::ContentError&) {
        }
    }
    for (const std::string& path : resources) {
        try {
            if (const engine::Template* t = content.FindTemplate(path)) CheckFile(*t, error);
        } catch (const engine::ContentError&) {
        }
    }
}

} // namespace app
