/*
 * Walks raw content JSON recursively and hands matching components or objects to a callback, each
 * with its JSON path. Roots finds the "objects" array, and the ForEach calls feed its entries one
 * by one to a recursion that lengthens the path as it descends. Values of an unexpected kind are
 * stepped over, so a malformed file gives fewer visits rather than an error. The references passed
 * to callbacks point into the document behind file.doc() and are of use only while that lives.
 */
#include "app/runner/ComponentWalker.h"

#include <nlohmann/json.hpp>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"

namespace app {

using nlohmann::json;

namespace {

// Goes through an object's own components first, then its children, then its descendants, and
// passes the nearest enclosing object as owner. Indices count skipped entries too, so a path
// matches the file: the first component of the first root's second child is
// "/objects/0/children/1/components/0".
void WalkObject(const json& object, const std::string& at, const char* type,
                const ComponentWalker::VisitWithOwner& visit) {
    if (!object.is_object()) return;
    if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
        for (size_t i = 0; i < comps->size(); ++i) {
            const json& c = (*comps)[i];
            // The null test has to come first, since comparing a std::string with a null pointer
            // is undefined. A component without a textual "type" reads as empty and so matches no
            // named type.
            if (c.is_object() && (!type || ComponentWalker::Text(c, "type") == type))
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

void WalkWrittenObject(const json& object, const std::string& at, const ComponentWalker::VisitObject& visit) {
    if (!object.is_object()) return;
    visit(object, at);
    if (auto kids = object.find("children"); kids != object.end() && kids->is_array())
        for (size_t i = 0; i < kids->size(); ++i) WalkWrittenObject((*kids)[i], at + "/children/" + std::to_string(i), visit);
}

} // namespace

std::string ComponentWalker::Text(const json& record, const char* key) {
    if (!record.is_object()) return {};
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool ComponentWalker::Flag(const json& record, const char* key) {
    if (!record.is_object()) return false;
    auto it = record.find(key);
    // A number or a string such as "true" counts as false.
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

const json* ComponentWalker::Roots(const engine::Template& file) {
    const json& doc = file.doc();
    if (!doc.is_object()) return nullptr;
    auto objects = doc.find("objects");
    return objects != doc.end() && objects->is_array() ? &*objects : nullptr;
}

const json* ComponentWalker::Root(const engine::Template& file) {
    const json* roots = Roots(file);
    // The empty test guards the index: [0] on an empty const array is undefined.
    return roots && !roots->empty() ? &(*roots)[0] : nullptr;
}

void ComponentWalker::ForEachObject(const engine::Template& file, const VisitObject& visit) {
    const json* roots = Roots(file);
    if (!roots) return;
    for (size_t i = 0; i < roots->size(); ++i) WalkWrittenObject((*roots)[i], "/objects/" + std::to_string(i), visit);
}

void ComponentWalker::ForEachFile(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                  const std::vector<std::string>& resources, const VisitFile& visit) {
    for (const std::string& name : scenes) {
        // The try sits inside the loop so that one unreadable file does not end the walk. It
        // covers the callback as well: a ContentError thrown by `visit` ends that file only, while
        // other exceptions pass through to the caller.
        try {
            if (const engine::Template* t = content.FindScene(name)) visit(*t, std::string());
        } catch (const engine::ContentError&) {
        }
    }
    for (const std::string& path : resources) {
        try {
            if (const engine::Template* t = content.FindTemplate(path)) visit(*t, path);
        } catch (const engine::ContentError&) {
        }
    }
}

void ComponentWalker::ForEach(const engine::Template& file, const char* type, const VisitWithOwner& visit) {
    const json* roots = Roots(file);
    if (!roots) return;
    for (size_t i = 0; i < roots->size(); ++i) WalkObject((*roots)[i], "/objects/" + std::to_string(i), type, visit);
}

void ComponentWalker::ForEach(const engine::Template& file, const char* type, const Visit& visit) {
    ForEach(file, type, VisitWithOwner([&](const json&, const json& c, const std::string& at) { visit(c, at); }));
}

void ComponentWalker::ForEachAny(const engine::Template& file, const Visit& visit) { ForEach(file, nullptr, visit); }

} // namespace app
