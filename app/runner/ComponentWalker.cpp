#include "app/runner/ComponentWalker.h"

#include <nlohmann/json.hpp>

#include "engine/content/Template.h"

namespace app {

using nlohmann::json;

namespace {

void WalkObject(const json& object, const std::string& at, const char* type,
                const ComponentWalker::VisitWithOwner& visit) {
    if (!object.is_object()) return;
    if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
        for (size_t i = 0; i < comps->size(); ++i) {
            const json& c = (*comps)[i];
            if (c.is_object() && (!type || c.value("type", std::string()) == type))
                visit(object, c, at + "/components/" + std::to_string(i));
        }
    if (auto kids = object.find("children"); kids != object.end() && kids->is_array())
        for (size_t i = 0; i < kids->size(); ++i)
            WalkObject((*kids)[i], at + "/children/" + std::to_string(i), type, visit);
    // Changes to the objects of a template: components and children of their own.
    if (auto below = object.find("descendants"); below != object.end() && below->is_array())
        for (size_t i = 0; i < below->size(); ++i)
            WalkObject((*below)[i], at + "/descendants/" + std::to_string(i), type, visit);
}

} // namespace

void ComponentWalker::ForEach(const engine::Template& file, const char* type, const VisitWithOwner& visit) {
    const json& doc = file.doc();
    if (!doc.is_object()) return;
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) return;
    for (size_t i = 0; i < objects->size(); ++i) WalkObject((*objects)[i], "/objects/" + std::to_string(i), type, visit);
}

void ComponentWalker::ForEach(const engine::Template& file, const char* type, const Visit& visit) {
    ForEach(file, type, VisitWithOwner([&](const json&, const json& c, const std::string& at) { visit(c, at); }));
}

void ComponentWalker::ForEachAny(const engine::Template& file, const Visit& visit) { ForEach(file, nullptr, visit); }

} // namespace app
