/*
 * Checks the deathmatch arenas: that one exists for every difficulty, and that each arena template
 * is consistent in itself. Check looks up the expected templates, then hands every resource whose
 * path has the arena form to CheckArena. That function reads the root's manager and pool first,
 * because the soldiers found in the later walk are compared with the pool's entry names.
 * Components are read through the IncludeResolver rather than straight from the object's JSON.
 * Findings go to the sink, and checking continues after each one.
 */
#include "app/runner/ArenaContentChecker.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "app/runner/ComponentWalker.h"
#include "app/runner/IncludeResolver.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"
#include "game/campaign/MissionNames.h"

namespace app {

using nlohmann::json;

namespace {

const char* const kArenaSuffix = "_TDM";

// The object at a scene path ("Root/Child/...") of the file, or null.
const json* AtPath(const json& roots, const std::string& path) {
    // Each pass matches one path part among the siblings in level, then steps down to that
    // object's children. For "Arena/Names" the first pass finds "Arena" and moves start to 6, the
    // second finds "Names" and returns it. Where siblings share a name, the first one wins.
    const json* level = &roots;
    const json* found = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        found = nullptr;
        if (!level->is_array()) return nullptr;
        for (const json& o : *level)
            if (o.is_object() && ComponentWalker::Text(o, "name") == part) {
                found = &o;
                break;
            }
        if (!found) return nullptr;
        if (slash == std::string::npos) return found;
        auto kids = found->find("children");
        if (kids == found->end()) return nullptr;
        level = &*kids;
        start = slash + 1;
    }
    return found;
}

// A missing field and one that is no array both count as 0, so callers need no separate test.
size_t ArenaCount(const json& c, const char* key) {
    auto it = c.find(key);
    return it != c.end() && it->is_array() ? it->size() : 0;
}

void CheckArena(const IncludeResolver& resolver, const engine::Template& file, const ArenaContentChecker::Sink& error) {
    const json* rootObject = ComponentWalker::Root(file);
    if (!rootObject) return;
    const json& roots = *ComponentWalker::Roots(file);
    const std::string f = file.file() + ": ";

    const IncludeResolver::Components rootComps = resolver.ComponentsOf(*rootObject);
    const json* manager = IncludeResolver::Fields(rootComps, "TDM_Manager");
    if (!manager) {
        error(f + "/objects/0/components: no TDM_Manager (an arena template carries one on its root)");
    } else if (ArenaCount(*manager, "playerPos") == 0) {
        error(f + "/objects/0/components: the TDM_Manager has no spawn points for the player (playerPos)");
    }

    // All entry names are collected before any prefab is looked at, so a soldier may respawn from
    // an entry that stands later in the list.
    std::set<std::string> entries;
    const json* poolManager = IncludeResolver::Fields(rootComps, "PoolManager");
    if (poolManager && poolManager->contains("entries") && (*poolManager)["entries"].is_array()) {
        const json& list = (*poolManager)["entries"];
        for (const json& e : list)
            if (e.is_object()) entries.insert(ComponentWalker::Text(e, "name"));
        for (size_t i = 0; i < list.size(); ++i) {
            const json& e = list[i];
            if (!e.is_object() || !e.contains("prefab") || !e["prefab"].is_string()) continue;
            // The pool entry's prefab is opened to see whether it makes soldiers. Prefabs without
            // a TDM_Handler are not held to the respawn rule.
            const IncludeResolver::Components made = resolver.ComponentsOfTemplate(e["prefab"].get<std::string>());
            const json* h = IncludeResolver::Fields(made, "TDM_Handler");
            if (h && !entries.count(ComponentWalker::Text(*h, "poolName")))
                error(f + "/objects/0/components: pool entry " + std::to_string(i) + " (\"" + ComponentWalker::Text(e, "name") +
                      "\") makes soldiers that respawn from the pool entry \"" + ComponentWalker::Text(*h, "poolName") +
                      "\", which the arena's PoolManager does not have");
        }
    }

    // Filled during the walk and compared after it, since the soldiers and their name lists may be
    // spread over the whole file. Only soldiers placed in the arena are counted, not those the
    // pool makes.
    size_t soldiers = 0;
    std::set<std::string> names;
    std::set<std::string> lists;
    std::string firstList;
    ComponentWalker::ForEachObject(file, [&](const json& object, const std::string& at) {
        const IncludeResolver::Components comps = resolver.ComponentsOf(object);
        if (const json* h = IncludeResolver::Fields(comps, "TDM_Handler")) {
            ++soldiers;
            const std::string pool = ComponentWalker::Text(*h, "poolName");
            if (!entries.count(pool))
                error(f + at + ": TDM_Handler: poolName \"" + pool + "\" is no entry of the arena's PoolManager");
            // The insert succeeds only the first time a list path is seen, so a list shared by
            // many soldiers is read once. The first such soldier's place is kept for the message
            // after the walk.
            if (auto n = h->find("_name"); n != h->end() && n->is_string() && lists.insert(n->get<std::string>()).second) {
                if (firstList.empty()) firstList = at;
                // A path that leads to no object adds no names, which shows up as a shortage in
                // the final count.
                if (const json* holder = AtPath(roots, n->get<std::string>())) {
                    const IncludeResolver::Components listComps = resolver.ComponentsOf(*holder);
                    const json* list = IncludeResolver::Fields(listComps, "SoldierNames");
                    if (list && list->contains("Names") && (*list)["Names"].is_array())
                        for (const json& name : (*list)["Names"])
                            if (name.is_string()) names.insert(name.get<std::string>());
                }
            }
        }
        if (const json* board = IncludeResolver::Fields(comps, "TDM_Stats")) {
            const struct {
                const char* rows;
                const char* kills;
                const char* records;
            } sides[] = {{"companionNames", "companionKills", "companionData"}, {"enemyNames", "enemyKills", "enemyData"}};
            for (const auto& side : sides) {
                // The longer of the name and kill columns decides how many records are needed: 6
                // names, 5 kills and 5 records are reported as 6 rows for 5 records. Spare records
                // are fine.
                const size_t rows = std::max(ArenaCount(*board, side.rows), ArenaCount(*board, side.kills));
                const size_t records = ArenaCount(*board, side.records);
                if (rows > records)
                    error(f + at + ": TDM_Stats: " + std::to_string(rows) + " rows (" + side.rows + ") for " +
                          std::to_string(records) + " records (" + side.records + ")");
            }
        }
    });
    // Names are counted once across all lists. Lists of 8 and 6 names with 3 in common give 11, so
    // 12 soldiers are reported and 11 pass.
    if (soldiers > names.size())
        error(f + firstList + ": TDM_Handler: " + std::to_string(soldiers) + " soldiers draw from " +
              std::to_string(names.size()) + " distinct names; every soldier needs its own");
}

} // namespace

bool ArenaContentChecker::IsArenaTemplate(const std::string& path) {
    const std::string suffix(kArenaSuffix);
    // The size test comes first because the subtraction below is unsigned and would wrap for a
    // shorter path. It also demands text before the suffix: "Night_TDM" passes, "_TDM" and
    // "Maps/Night_TDM" do not.
    return path.size() > suffix.size() && path.find('/') == std::string::npos &&
           path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void ArenaContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& resources,
                                const Sink& error) {
    for (const char* difficulty : game::kDifficulties) {
        const std::string arena = std::string(difficulty) + kArenaSuffix;
        bool found = false;
        try {
            found = content.FindTemplate(arena) != nullptr;
        } catch (const engine::ContentError&) {
            found = true;  // there, and its own error is reported where it is read
        }
        if (!found)
            error(content.TemplateFile(arena) + ": missing; the deathmatch of the difficulty \"" + difficulty +
                  "\" builds this arena");
    }
    // Chosen by the form of the path, not by difficulty, so additional arenas are checked too.
    std::vector<std::string> arenas;
    for (const std::string& path : resources)
        if (IsArenaTemplate(path)) arenas.push_back(path);
    const IncludeResolver resolver(content);
    ComponentWalker::ForEachFile(content, {}, arenas,
                                 [&](const engine::Template& t, const std::string&) { CheckArena(resolver, t, error); });
}

} // namespace app
