/*
 * Checks that bombs have charges and that a level's special task count agrees with the targets
 * placed in it. Check runs CheckBombs on every file it is given, and CheckLevel on those whose
 * resource path names a level template. CheckBombs reads the components as written, while
 * CheckLevel counts through an IncludeResolver, so targets that come from included templates are
 * found too. One resolver serves the whole pass, and problems leave through the error sink.
 */
#include "app/runner/ObjectiveContentChecker.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/runner/ComponentWalker.h"
#include "app/runner/IncludeResolver.h"
#include "app/runner/LevelContentChecker.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"

namespace app {

using nlohmann::json;

namespace {

// Totals for one level. One object can add to several of them, for example a hostage that also
// carries a BombController.
struct Targets {
    int hostages = 0;
    int killTargets = 0;
    int bombs = 0;
    int specialSoldiers = 0;
    int total() const { return hostages + killTargets + bombs + specialSoldiers; }
};

// The special targets of an object as built and of everything below it.
Targets CountTargets(const IncludeResolver& resolver, const json& object) {
    Targets t;
    resolver.ForEachBuilt(object, [&](const json&, const IncludeResolver::Components& comps) {
        // The two flags exclude each other here: an object with both isHostage and isToKill counts
        // once, as a hostage, and one with neither adds nothing.
        if (const json* h = IncludeResolver::Fields(comps, "HostageController")) {
            if (ComponentWalker::Flag(*h, "isHostage")) ++t.hostages;
            else if (ComponentWalker::Flag(*h, "isToKill")) ++t.killTargets;
        }
        // The component's presence is enough; its fields play no part in the count.
        if (IncludeResolver::Find(comps, "BombController")) ++t.bombs;
        if (const json* s = IncludeResolver::Fields(comps, "AISoldier"); s && ComponentWalker::Flag(*s, "isSpecialEnemy"))
            ++t.specialSoldiers;
    });
    return t;
}

// Counts the entries of allBombSpots that are non-empty strings and reports a bomb with none. A
// list of one empty string is therefore reported, and so is a value that is not an array.
void CheckBombs(const engine::Template& file, const ObjectiveContentChecker::Sink& error) {
    ComponentWalker::ForEach(file, "BombController", [&](const json& owner, const json& c, const std::string& at) {
        auto spots = c.find("allBombSpots");
        const bool given = spots != c.end();
        // Only an absent key is excused by a template. A list written on the object itself is
        // checked even when it is empty, since the object's own fields lie over the template's.
        if (!given && owner.contains("template")) return;  // the template may name them
        size_t named = 0;
        if (given && spots->is_array())
            for (const json& s : *spots) named += s.is_string() && !s.get<std::string>().empty() ? 1 : 0;
        if (named == 0)
            error(file.file() + ": " + at + "/allBombSpots: a bomb with no charges (nothing goes off when its time runs out)");
    });
}

// Finds the _LevelManager among the root's own components and compares its settings with the
// targets counted from the root down. The three reports are independent, so one level can give all
// of them.
void CheckLevel(const IncludeResolver& resolver, const engine::Template& file, const ObjectiveContentChecker::Sink& error) {
    const json* rootObject = ComponentWalker::Root(file);
    if (!rootObject) return;
    const json& root = *rootObject;
    auto comps = root.find("components");
    if (comps == root.end() || !comps->is_array()) return;
    for (size_t i = 0; i < comps->size(); ++i) {
        const json& c = (*comps)[i];
        if (!c.is_object() || ComponentWalker::Text(c, "type") != "_LevelManager") continue;
        auto level = c.find("currentLevel");
        if (level == c.end() || !level->is_object()) return;  // reported by the level checks
        const Targets targets = CountTargets(resolver, root);
        // Special soldiers alone do not bring a level under these checks, though they do enter the
        // total once a hostage, kill target or bomb is present.
        if (targets.hostages + targets.killTargets + targets.bombs == 0) return;
        const std::string where = file.file() + ": /objects/0/components/" + std::to_string(i);
        // A count that is not a number is the loader's error, reported where the file is built.
        auto t = level->find("totalSpecialTask");
        // An absent count is taken as 0, which is then reported because the total is at least 1
        // here. The bound of 1e9 also keeps the cast to long long within range; a larger number
        // skips the comparison.
        const bool counted = t == level->end() || (t->is_number() && std::fabs(t->get<double>()) <= 1e9);
        const long long tasks = t != level->end() && counted ? static_cast<long long>(t->get<double>()) : 0;
        // Two hostages, one bomb and one special soldier need a count of 4. A fraction is cut off
        // by the cast, so 4.7 compares as 4.
        if (counted && tasks != targets.total())
            error(where + "/currentLevel/totalSpecialTask: " + std::to_string(tasks) + " special tasks, but the level has " +
                  std::to_string(targets.hostages) + " hostages, " + std::to_string(targets.killTargets) +
                  " kill targets, " + std::to_string(targets.bombs) + " bombs and " +
                  std::to_string(targets.specialSoldiers) + " special soldiers (" + std::to_string(targets.total()) + ")");
        if (targets.killTargets > 0 && !ComponentWalker::Flag(*level, "isSpecialTask"))
            error(where + "/currentLevel/isSpecialTask: false, so the level's kill targets never count");
        if (targets.bombs > 0 && !ComponentWalker::Flag(c, "isToDefuseBomb"))
            error(where + "/isToDefuseBomb: false in a level with a bomb (killing every enemy would win it)");
    }
}

} // namespace

// The resolver holds a reference to the library, so the library has to outlive this pass.
void ObjectiveContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                    const std::vector<std::string>& resources, const Sink& error) {
    const IncludeResolver resolver(content);
    ComponentWalker::ForEachFile(content, scenes, resources, [&](const engine::Template& t, const std::string& resource) {
        CheckBombs(t, error);
        if (LevelContentChecker::IsLevelTemplate(resource)) CheckLevel(resolver, t, error);
    });
}

} // namespace app
