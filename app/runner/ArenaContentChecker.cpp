#include "app/runner/ArenaContentChecker.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"
#include "game/campaign/MissionNames.h"

namespace app {

using nlohmann::json;

namespace {

const char* const kArenaSuffix = "_TDM";
constexpr int kMaxIncludeDepth = 32;

// An object of a file with its JSON path.
struct Placed {
    const json* object;
    std::string at;
};

// The components of an object as built: its template's root components (followed
// through nested includes) with the object's own fields laid over those of the same
// type, then its other components.
std::vector<json> EffectiveComponents(engine::ContentLibrary& content, const json& object, int depth = 0) {
    std::vector<json> result;
    if (!object.is_object()) return result;
    if (auto t = object.find("template"); t != object.end() && t->is_string() && depth < kMaxIncludeDepth) {
        try {
            if (const engine::Template* tmpl = content.FindTemplate(t->get<std::string>())) {
                const json& doc = tmpl->doc();
                if (doc.contains("objects") && doc["objects"].is_array() && !doc["objects"].empty())
                    result = EffectiveComponents(content, doc["objects"][0], depth + 1);
            }
        } catch (const engine::ContentError&) {
        }
    }
    if (auto comps = object.find("components"); comps != object.end() && comps->is_array()) {
        for (const json& c : *comps) {
            if (!c.is_object()) continue;
            bool merged = false;
            for (json& r : result) {
                if (r.value("type", std::string()) != c.value("type", std::string())) continue;
                for (auto it = c.begin(); it != c.end(); ++it) r[it.key()] = it.value();
                merged = true;
                break;
            }
            if (!merged) result.push_back(c);
        }
    }
    return result;
}

const json* Find(const std::vector<json>& comps, const char* type) {
    for (const json& c : comps)
        if (c.value("type", std::string()) == type) return &c;
    return nullptr;
}

// Every object of the file, depth first, with its path.
void Walk(const json& object, const std::string& at, std::vector<Placed>& out) {
    if (!object.is_object()) return;
    out.push_back({&object, at});
    if (auto kids = object.find("children"); kids != object.end() && kids->is_array())
        for (size_t i = 0; i < kids->size(); ++i) Walk((*kids)[i], at + "/children/" + std::to_string(i), out);
}

// The object at a scene path ("Root/Child/...") of the file, or null.
const json* AtPath(const json& roots, const std::string& path) {
    const json* level = &roots;
    const json* found = nullptr;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        found = nullptr;
        if (!level->is_array()) return nullptr;
        for (const json& o : *level)
            if (o.is_object() && o.value("name", std::string()) == part) {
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

size_t Count(const json& c, const char* key) {
    auto it = c.find(key);
    return it != c.end() && it->is_array() ? it->size() : 0;
}

void CheckArena(engine::ContentLibrary& content, const engine::Template& file, const ArenaContentChecker::Sink& error) {
    const json& doc = file.doc();
    if (!doc.contains("objects") || !doc["objects"].is_array() || doc["objects"].empty()) return;
    const json& roots = doc["objects"];
    const std::string f = file.file() + ": ";

    const std::vector<json> rootComps = EffectiveComponents(content, roots[0]);
    const json* manager = Find(rootComps, "TDM_Manager");
    if (!manager) {
        error(f + "/objects/0/components: no TDM_Manager (an arena template carries one on its root)");
    } else if (Count(*manager, "playerPos") == 0) {
        error(f + "/objects/0/components: the TDM_Manager has no spawn points for the player (playerPos)");
    }

    std::set<std::string> entries;
    if (const json* pool = Find(rootComps, "PoolManager"); pool && pool->contains("entries") && (*pool)["entries"].is_array()) {
        const json& list = (*pool)["entries"];
        for (const json& e : list)
            if (e.is_object()) entries.insert(e.value("name", std::string()));
        for (size_t i = 0; i < list.size(); ++i) {
            const json& e = list[i];
            if (!e.is_object() || !e.contains("prefab") || !e["prefab"].is_string()) continue;
            const std::vector<json> made = EffectiveComponents(content, json{{"template", e["prefab"]}});
            if (const json* h = Find(made, "TDM_Handler"); h && !entries.count(h->value("poolName", std::string())))
                error(f + "/objects/0/components: pool entry " + std::to_string(i) + " (\"" + e.value("name", std::string()) +
                      "\") makes soldiers that respawn from the pool entry \"" + h->value("poolName", std::string()) +
                      "\", which the arena's PoolManager does not have");
        }
    }

    std::vector<Placed> objects;
    for (size_t i = 0; i < roots.size(); ++i) Walk(roots[i], "/objects/" + std::to_string(i), objects);
    size_t soldiers = 0;
    std::set<std::string> names;
    std::set<std::string> lists;
    std::string firstList;
    for (const Placed& p : objects) {
        const std::vector<json> comps = EffectiveComponents(content, *p.object);
        if (const json* h = Find(comps, "TDM_Handler")) {
            ++soldiers;
            const std::string pool = h->value("poolName", std::string());
            if (!entries.count(pool))
                error(f + p.at + ": TDM_Handler: poolName \"" + pool + "\" is no entry of the arena's PoolManager");
            if (auto n = h->find("_name"); n != h->end() && n->is_string() && lists.insert(n->get<std::string>()).second) {
                if (firstList.empty()) firstList = p.at;
                if (const json* holder = AtPath(roots, n->get<std::string>())) {
                    const std::vector<json> listComps = EffectiveComponents(content, *holder);
                    if (const json* list = Find(listComps, "SoldierNames"); list && list->contains("Names") &&
                                                                           (*list)["Names"].is_array())
                        for (const json& name : (*list)["Names"])
                            if (name.is_string()) names.insert(name.get<std::string>());
                }
            }
        }
        if (const json* board = Find(comps, "TDM_Stats")) {
            const struct {
                const char* rows;
                const char* kills;
                const char* records;
            } sides[] = {{"companionNames", "companionKills", "companionData"}, {"enemyNames", "enemyKills", "enemyData"}};
            for (const auto& side : sides) {
                const size_t rows = std::max(Count(*board, side.rows), Count(*board, side.kills));
                const size_t records = Count(*board, side.records);
                if (rows > records)
                    error(f + p.at + ": TDM_Stats: " + std::to_string(rows) + " rows (" + side.rows + ") for " +
                          std::to_string(records) + " records (" + side.records + ")");
            }
        }
    }
    if (soldiers > names.size())
        error(f + firstList + ": TDM_Handler: " + std::to_string(soldiers) + " soldiers draw from " +
              std::to_string(names.size()) + " distinct names; every soldier needs its own");
}

} // namespace

bool ArenaContentChecker::IsArenaTemplate(const std::string& path) {
    const std::string suffix(kArenaSuffix);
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
    for (const std::string& path : resources) {
        if (!IsArenaTemplate(path)) continue;
        try {
            if (const engine::Template* t = content.FindTemplate(path)) CheckArena(content, *t, error);
        } catch (const engine::ContentError&) {
        }
    }
}

} // namespace app
