/*
 * Walks the content files object by object and reports spawners whose settings keep them from
 * working and waypoint paths without points. Check hands each file to CheckSpawnerFile, which
 * passes every spawner component it meets to CheckSpawner and looks at the object's own name and
 * children for the path rule. Nothing is kept between files, and a problem does not stop the walk.
 */
#include "app/runner/SpawnerContentChecker.h"

#include <nlohmann/json.hpp>

#include "app/runner/ComponentWalker.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"

namespace app {

using nlohmann::json;

namespace {

const char* const kSpawnerTypes[] = {"WS_EnemySpawner", "WS_Spawner"};
const char* const kPathName = "Waypoints";

bool IsSpawner(const json& component) {
    if (!component.is_object()) return false;
    const std::string type = ComponentWalker::Text(component, "type");
    for (const char* t : kSpawnerTypes)
        if (type == t) return true;
    return false;
}

// The where text is the file and JSON path of the component; each message adds the field name to
// it.
void CheckSpawner(const json& c, bool fromTemplate, const std::string& where, const SpawnerContentChecker::Sink& error) {
    const std::string type = ComponentWalker::Text(c, "type");
    if (auto count = c.find("ObjectCount"); count != c.end()) {
        // Counts of 0 and -1 are reported and 1 passes. A value that is not a number is passed
        // over here.
        if (count->is_number() && count->get<double>() <= 0.0)
            error(where + "/ObjectCount: " + count->dump() + ": the " + type +
                  " spawns only while fewer \"Enemy\" objects are alive than this, so it never spawns");
    } else if (!fromTemplate) {
        // An object built from a template may leave the count out, as it can come from there, so
        // only a plain object is reported.
        error(where + "/ObjectCount: missing: the " + type + " needs the number of \"Enemy\" objects to keep alive");
    }
    if (auto radius = c.find("Radiun"); radius != c.end() && radius->is_number() && radius->get<double>() < 0.0)
        error(where + "/Radiun: " + radius->dump() + ": the spawn spread cannot be below 0");
}

void CheckSpawnerFile(const engine::Template& file, const SpawnerContentChecker::Sink& error) {
    ComponentWalker::ForEachObject(file, [&](const json& object, const std::string& at) {
        const bool fromTemplate = object.contains("template");
        if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
            for (size_t i = 0; i < comps->size(); ++i)
                if (IsSpawner((*comps)[i]))
                    CheckSpawner((*comps)[i], fromTemplate, file.file() + ": " + at + "/components/" + std::to_string(i),
                                 error);
        // A missing list, one of the wrong kind and an empty one all count as no children. As with
        // the count above, an object with a template is excused.
        auto kids = object.find("children");
        const bool hasKids = kids != object.end() && kids->is_array() && !kids->empty();
        if (ComponentWalker::Text(object, "name") == kPathName && !hasKids && !fromTemplate)
            error(file.file() + ": " + at + "/children: the waypoint path \"" + kPathName +
                  "\" has no points (its children, in order, are the path)");
    });
}

} // namespace

void SpawnerContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                  const std::vector<std::string>& resources, const Sink& error) {
    ComponentWalker::ForEachFile(content, scenes, resources,
                                 [&](const engine::Template& t, const std::string&) { CheckSpawnerFile(t, error); });
}

} // namespace app
