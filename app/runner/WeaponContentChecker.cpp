/*
 * Reports weapon launchers that could not fire properly. CheckLaunchers asks the resolver for an
 * object's components, so a launcher is judged with its template's values filled in, and then
 * tests three fields one by one. Check runs this over all files with a single resolver.
 */
#include "app/runner/WeaponContentChecker.h"

#include <nlohmann/json.hpp>

#include "app/runner/ComponentWalker.h"
#include "app/runner/IncludeResolver.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"

namespace app {

using nlohmann::json;

namespace weaponcheck {

const char* const kLauncherType = "WS_WeaponLauncher";
void CheckLaunchers(const IncludeResolver& resolver, const engine::Template& file,
                    const WeaponContentChecker::Sink& error) {
    ComponentWalker::ForEachObject(file, [&](const json& object, const std::string& at) {
        const IncludeResolver::Components comps = resolver.ComponentsOf(object);
        const IncludeResolver::Component* found = IncludeResolver::Find(comps, kLauncherType);
        if (!found) return;
        // These are the combined fields, so a value set only in the template counts as present and
        // is not reported.
        const json& launcher = found->fields;
        // A launcher only the template has is reported at the object's first component.
        const int index = found->own < 0 ? 0 : found->own;
        const std::string where = file.file() + ": " + at + "/components/" + std::to_string(index);
        const std::string who = "the launcher on \"" + ComponentWalker::Text(object, "name") + "\"";
        auto outer = launcher.find("MissileOuter");
        // The three tests are independent, so one launcher can give up to three messages. A list
        // that is missing, of the wrong kind or empty gets the same one.
        if (outer == launcher.end() || !outer->is_array() || outer->empty())
            error(where + "/MissileOuter: " + who + " has no muzzle points");
        auto missile = launcher.find("Missile");
        // The kind is tested before get, because reading another kind as a string throws.
        if (missile == launcher.end() || !missile->is_string() || missile->get<std::string>().empty())
            error(where + "/Missile: " + who + " has no projectile template: it would fire nothing");
        // Only a number of 0 or below is reported, for example 0 or -2; a launcher that sets no
        // rate at all passes.
        if (auto rate = launcher.find("FireRate"); rate != launcher.end() && rate->is_number() && rate->get<double>() <= 0.0)
            error(where + "/FireRate: " + who + " needs a fire rate above 0");
    });
}

} // namespace weaponcheck

void WeaponContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                 const std::vector<std::string>& resources, const Sink& error) {
    const IncludeResolver resolver(content);
    ComponentWalker::ForEachFile(content, scenes, resources, [&](const engine::Template& t, const std::string&) {
        weaponcheck::CheckLaunchers(resolver, t, error);
    });
}

} // namespace app
