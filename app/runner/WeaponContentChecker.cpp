#include "app/runner/WeaponContentChecker.h"

#include <nlohmann/json.hpp>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"

namespace app {

using nlohmann::json;

namespace weaponcheck {

const char* const kLauncherType = "WS_WeaponLauncher";
constexpr int kMaxIncludeDepth = 16;  // templates nest far less; a loop is validate's own error

// The launcher of an object's root as built: the template's fields, then the object's own.
bool EffectiveLauncher(engine::ContentLibrary& content, const json& object, int depth, json& out, size_t* ownIndex) {
    bool found = false;
    if (auto t = object.find("template"); t != object.end() && t->is_string() && depth < kMaxIncludeDepth) {
        try {
            if (const engine::Template* tmpl = content.FindTemplate(t->get<std::string>())) {
                auto objects = tmpl->doc().find("objects");
                if (objects != tmpl->doc().end() && objects->is_array() && !objects->empty())
                    found = EffectiveLauncher(content, (*objects)[0], depth + 1, out, nullptr);
            }
        } catch (const engine::ContentError&) {
            // reported where the template is read
        }
    }
    auto comps = object.find("components");
    if (comps == object.end() || !comps->is_array()) return found;
    for (size_t i = 0; i < comps->size(); ++i) {
        const json& c = (*comps)[i];
        if (!c.is_object() || c.value("type", std::string()) != kLauncherType) continue;
        if (!found) out = json::object();
        for (auto it = c.begin(); it != c.end(); ++it) out[it.key()] = it.value();
        if (ownIndex) *ownIndex = i;
        found = true;
        break;
    }
    return found;
}

void Walk(engine::ContentLibrary& content, const std::string& file, const json& object, const std::string& at,
          const WeaponContentChecker::Sink& error) {
    if (!object.is_object()) return;
    json launcher;
    size_t index = 0;
    if (EffectiveLauncher(content, object, 0, launcher, &index)) {
        const std::string where = file + ": " + at + "/components/" + std::to_string(index);
        const std::string who = "the launcher on \"" + object.value("name", std::string()) + "\"";
        auto outer = launcher.find("MissileOuter");
        if (outer == launcher.end() || !outer->is_array() || outer->empty())
            error(where + "/MissileOuter: " + who + " has no muzzle points");
        auto missile = launcher.find("Missile");
        if (missile == launcher.end() || !missile->is_string() || missile->get<std::string>().empty())
            error(where + "/Missile: " + who + " has no projectile template: it would fire nothing");
        if (auto rate = launcher.find("FireRate"); rate != launcher.end() && rate->is_number() && rate->get<double>() <= 0.0)
            error(where + "/FireRate: " + who + " needs a fire rate above 0");
    }
    if (auto kids = object.find("children"); kids != object.end() && kids->is_array())
        for (size_t i = 0; i < kids->size(); ++i)
            Walk(content, file, (*kids)[i], at + "/children/" + std::to_string(i), error);
}

void CheckFile(engine::ContentLibrary& content, const engine::Template& file, const WeaponContentChecker::Sink& error) {
    const json& doc = file.doc();
    if (!doc.is_object()) return;
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) return;
    for (size_t i = 0; i < objects->size(); ++i)
        Walk(content, file.file(), (*objects)[i], "/objects/" + std::to_string(i), error);
}

} // namespace weaponcheck

void WeaponContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                 const std::vector<std::string>& resources, const Sink& error) {
    // Files that cannot be read are reported by the validator's own pass; skip them here.
    for (const std::string& name : scenes) {
        try {
            if (const engine::Template* t = content.FindScene(name)) weaponcheck::CheckFile(content, *t, error);
        } catch (const engine::ContentError&) {
        }
    }
    for (const std::string& path : resources) {
        try {
            if (const engine::Template* t = content.FindTemplate(path)) weaponcheck::CheckFile(content, *t, error);
        } catch (const engine::ContentError&) {
        }
    }
}

} // namespace app
