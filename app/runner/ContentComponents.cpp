/*
 * Visits the components of a content file with their JSON paths, by recursion from the roots
 * through "children". Both public calls share one walk, in which a null type means no filter.
 * Changes written under "descendants" are not entered, unlike in ComponentWalker, and the callback
 * does not get the owning object.
 */
#include "app/runner/ContentComponents.h"

#include <nlohmann/json.hpp>

#include "engine/content/Template.h"

namespace app {

using nlohmann::json;

namespace {

void WalkComponentsOfObject(const json& object, const std::string& at, const char* type, const ContentComponents::Visit& visit) {
    if (!object.is_object()) return;
    if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
        for (size_t i = 0; i < comps->size(); ++i) {
            const json& c = (*comps)[i];
            // A null `type` short-circuits before the comparison, which would be undefined with a
            // null pointer. A component with no "type" compares as the empty string.
            if (c.is_object() && (!type || c.value("type", std::string()) == type))
                visit(c, at + "/components/" + std::to_string(i));
        }
    if (auto kids = object.find("children"); kids != object.end() && kids->is_array())
        for (size_t i = 0; i < kids->size(); ++i) WalkComponentsOfObject((*kids)[i], at + "/children/" + std::to_string(i), type, visit);
}

void WalkComponentsOfFile(const engine::Template& file, const char* type, const ContentComponents::Visit& visit) {
    const json& doc = file.doc();
    if (!doc.is_object()) return;
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) return;
    for (size_t i = 0; i < objects->size(); ++i) WalkComponentsOfObject((*objects)[i], "/objects/" + std::to_string(i), type, visit);
}

} // namespace

void ContentComponents::ForEach(const engine::Template& file, const char* type, const Visit& visit) {
    WalkComponentsOfFile(file, type, visit);
}

void ContentComponents::ForEachAny(const engine::Template& file, const Visit& visit) { WalkComponentsOfFile(file, nullptr, visit); }

} // namespace app
