/*
 * Checks patrols, death sounds and weapon shell handles in the content as written and reports
 * problems through the caller's sink. Check runs the three checks on one file before going to the
 * next, so messages come grouped by file. Templates are not followed here: where an object may
 * take a field from its template, a field left out is accepted, but one written empty is still
 * reported.
 */
#include "app/runner/EnemyContentChecker.h"

#include <nlohmann/json.hpp>

#include "app/runner/ComponentWalker.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"

namespace app {

using nlohmann::json;

namespace {

// A field the component leaves out may come from the template its object is built from.
bool MayInherit(const json& owner) { return owner.contains("template") || owner.contains("path"); }

// An explicit null counts as missing. A value of another kind, such as a number, counts as
// present.
bool IsEmptyOrMissing(const json& component, const char* key) {
    auto it = component.find(key);
    return it == component.end() || it->is_null() || (it->is_array() && it->empty());
}

void CheckPatrols(const engine::Template& file, const EnemyContentChecker::Sink& error) {
    ComponentWalker::ForEach(file, "Patrol", [&](const json& owner, const json& c, const std::string& at) {
        const bool given = c.contains("PatrolPositions");
        if ((given || !MayInherit(owner)) && IsEmptyOrMissing(c, "PatrolPositions"))
            error(file.file() + ": " + at + "/PatrolPositions: a patrol with no positions (the character is removed when created)");
    });
}

void CheckDeathSounds(const engine::Template& file, const EnemyContentChecker::Sink& error) {
    ComponentWalker::ForEach(file, "EnemyDeathSound", [&](const json& c, const std::string& at) {
        auto table = c.find("deathAudio");
        // A table that is left out or empty is not reported; the weights matter only once there
        // are entries.
        if (table == c.end() || !table->is_array() || table->empty()) return;
        long long sum = 0;
        for (size_t i = 0; i < table->size(); ++i) {
            const json& entry = (*table)[i];
            if (!entry.is_object()) continue;
            auto odds = entry.find("oddsToPlay");
            // An entry without a numeric weight counts as 1. Fractions are cut to whole numbers,
            // so a lone weight of 0.5 becomes 0 and the table is reported below.
            const long long weight = odds != entry.end() && odds->is_number() ? odds->get<long long>() : 1;
            if (weight < 0)
                error(file.file() + ": " + at + "/deathAudio/" + std::to_string(i) + "/oddsToPlay: weight " +
                      std::to_string(weight) + " is negative");
            else sum += weight;
        }
        // Negative weights are left out of the sum. Weights 3 and -5 add up to 3 and give one
        // message, while -5 alone adds up to 0 and gives two.
        if (sum <= 0)
            error(file.file() + ": " + at + "/deathAudio: the weights (oddsToPlay) add up to " + std::to_string(sum) +
                  "; no death sound can be drawn");
    });
}

void CheckShellHandles(const engine::Template& file, const EnemyContentChecker::Sink& error) {
    ComponentWalker::ForEach(file, "FPSWeaponShellHandle", [&](const json& owner, const json& c, const std::string& at) {
        const bool inherits = MayInherit(owner);
        // The flag is read from this component as written, so a flag set only in the template does
        // not trigger the check.
        if (ComponentWalker::Flag(c, "isBeltShell") && (c.contains("BeltShells") || !inherits) && IsEmptyOrMissing(c, "BeltShells"))
            error(file.file() + ": " + at + "/BeltShells: a belt weapon (isBeltShell) with no cartridges in its belt");
        const bool showsOne = ComponentWalker::Flag(c, "isSingleShell") || ComponentWalker::Flag(c, "isRocket");
        if (showsOne && (c.contains("Shell") || !inherits) && IsEmptyOrMissing(c, "Shell"))
            error(file.file() + ": " + at + "/Shell: a single shell or rocket weapon with no Shell object to show");
    });
}

} // namespace

void EnemyContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                const std::vector<std::string>& resources, const Sink& error) {
    ComponentWalker::ForEachFile(content, scenes, resources, [&](const engine::Template& t, const std::string&) {
        CheckPatrols(t, error);
        CheckDeathSounds(t, error);
        CheckShellHandles(t, error);
    });
}

} // namespace app
