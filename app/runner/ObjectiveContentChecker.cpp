#include "app/runner/ObjectiveContentChecker.h"

#include <map>

#include <nlohmann/json.hpp>

#include "app/runner/ComponentWalker.h"
#include "app/runner/LevelContentChecker.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Template.h"
#include "engine/registry/ContentError.h"

namespace app {

using nlohmann::json;

namespace {

constexpr int kMaxTemplateDepth = 16;  // deeper includes are reported by the template builder

struct Targets {
    int hostages = 0;
    int killTargets = 0;
    int bombs = 0;
    int specialSoldiers = 0;
    int total() const { return hostages + killTargets + bombs + specialSoldiers; }
    void Add(const Targets& o) {
        hostages += o.hostages;
        killTargets += o.killTargets;
        bombs += o.bombs;
        specialSoldiers += o.specialSoldiers;
    }
};

using Components = std::map<std::string, json>;  // by type, fields merged

const json* RootOf(engine::ContentLibrary& content, const json& object) {
    auto name = object.find("template");
    if (name == object.end() || !name->is_string()) return nullptr;
    try {
        const engine::Template* t = content.FindTemplate(name->get<std::string>());
        if (!t || !t->doc().is_object()) return nullptr;
        auto objects = t->doc().find("objects");
        if (objects == t->doc().end() || !objects->is_array() || objects->empty()) return nullptr;
        return &(*objects)[0];
    } catch (const engine::ContentError&) {
        return nullptr;  // reported where the template is read
    }
}

// The object's components as built: its template's, with its own laid over them.
Components ObjectiveComponents(engine::ContentLibrary& content, const json& object, int depth) {
    Components out;
    if (depth < kMaxTemplateDepth)
        if (const json* root = RootOf(content, object)) out = ObjectiveComponents(content, *root, depth + 1);
    if (auto comps = object.find("components"); comps != object.end() && comps->is_array())
        for (const json& c : *comps) {
            if (!c.is_object()) continue;
            json& into = out[c.value("type", std::string())];
            if (!into.is_object()) into = json::object();
            into.update(c);
        }
    return out;
}

Targets Count(engine::ContentLibrary& content, const json& object, int depth) {
    Targets t;
    if (!object.is_object() || depth >= kMaxTemplateDepth) return t;
    const Components comps = ObjectiveComponents(content, object, depth);
    if (auto h = comps.find("HostageController"); h != comps.end()) {
        if (h->second.value("isHostage", false)) ++t.hostages;
        else if (h->second.value("isToKill", false)) ++t.killTargets;
    }
    if (comps.count("BombController")) ++t.bombs;
    if (auto s = comps.find("AISoldier"); s != comps.end() && s->second.value("isSpecialEnemy", false))
        ++t.specialSoldiers;
    // The template's children come along with the object's own.
    if (const json* root = RootOf(content, object))
        if (auto kids = root->find("children"); kids != root->end() && kids->is_array())
            for (const json& k : *kids) t.Add(Count(content, k, depth + 1));
    if (auto kids = object.find("children"); kids != object.end() && kids->is_array())
        for (const json& k : *kids) t.Add(Count(content, k, depth));
    return t;
}

void CheckBombs(const engine::Template& file, const ObjectiveContentChecker::Sink& error) {
    ComponentWalker::ForEach(file, "BombController", [&](const json& owner, const json& c, const std::string& at) {
        auto spots = c.find("allBombSpots");
        const bool given = spots != c.end();
        if (!given && owner.contains("template")) return;  // the template may name them
        size_t named = 0;
        if (given && spots->is_array())
            for (const json& s : *spots) named += s.is_string() && !s.get<std::string>().empty() ? 1 : 0;
        if (named == 0)
            error(file.file() + ": " + at + "/allBombSpots: a bomb with no charges (nothing goes off when its time runs out)");
    });
}

void CheckLevel(engine::ContentLibrary& content, const engine::Template& file, const ObjectiveContentChecker::Sink& error) {
    const json& doc = file.doc();
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array() || objects->empty()) return;
    const json& root = (*objects)[0];
    auto comps = root.find("components");
    if (comps == root.end() || !comps->is_array()) return;
    for (size_t i = 0; i < comps->size(); ++i) {
        const json& c = (*comps)[i];
        if (!c.is_object() || c.value("type", std::string()) != "_LevelManager") continue;
        auto level = c.find("currentLevel");
        if (level == c.end() || !level->is_object()) return;  // reported by the level checks
        const Targets targets = Count(content, root, 0);
        if (targets.hostages + targets.killTargets + targets.bombs == 0) return;
        const std::string where = file.file() + ": /objects/0/components/" + std::to_string(i);
        const int tasks = level->value("totalSpecialTask", 0);
        if (tasks != targets.total())
            error(where + "/currentLevel/totalSpecialTask: " + std::to_string(tasks) + " special tasks, but the level has " +
                  std::to_string(targets.hostages) + " hostages, " + std::to_string(targets.killTargets) +
                  " kill targets, " + std::to_string(targets.bombs) + " bombs and " +
                  std::to_string(targets.specialSoldiers) + " special soldiers (" + std::to_string(targets.total()) + ")");
        if (targets.killTargets > 0 && !level->value("isSpecialTask", false))
            error(where + "/currentLevel/isSpecialTask: false, so the level's kill targets never count");
        if (targets.bombs > 0 && !c.value("isToDefuseBomb", false))
            error(where + "/isToDefuseBomb: false in a level with a bomb (killing every enemy would win it)");
    }
}

} // namespace

void ObjectiveContentChecker::Check(engine::ContentLibrary& content, const std::vector<std::string>& scenes,
                                    const std::vector<std::string>& resources, const Sink& error) {
    for (const std::string& name : scenes) {
        try {
            if (const engine::Template* t = content.FindScene(name)) CheckBombs(*t, error);
        } catch (const engine::ContentError&) {
        }
    }
    for (const std::string& path : resources) {
        try {
            const engine::Template* t = content.FindTemplate(path);
            if (!t) continue;
            CheckBombs(*t, error);
            if (LevelContentChecker::IsLevelTemplate(path)) CheckLevel(content, *t, error);
        } catch (const engine::ContentError&) {
        }
    }
}

} // namespace app
