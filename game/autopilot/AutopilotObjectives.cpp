/*
 * Gathers a level's objectives once into lists of handles, then answers "which is nearest" from
 * those lists without searching the scene again. Resolve must run for each new level; until then
 * the queries work on the old lists, or return null on empty ones. Whether an entry still counts
 * is tested at each query, so objects may die, hide or finish without the lists being updated.
 */
#include "game/autopilot/AutopilotObjectives.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/campaign/BombController.h"
#include "game/campaign/ExtractionPoint.h"
#include "game/campaign/HostageController.h"
#include "game/campaign/_LevelManager.h"
#include "game/enemies/Enemy_VahicleController.h"
#include "game/enemies/HeliController.h"

namespace game {

namespace {

// Replaces the list's contents with one handle for each object found.
template <class T>
void CollectObjectives(std::vector<engine::Handle<T>>& out) {
    std::vector<T*> found;
    engine::Engine::Current().FindObjectsOfType<T>(found, true);
    out.clear();
    out.reserve(found.size());
    for (T* t : found) out.emplace_back(t);
}

// Squared distance on the ground plane, enough for comparing and free of a square root. An offset
// of 3 and 4 gives 25. Height is ignored, so a bomb one floor straight above counts as 0 away.
float ObjectiveDistance2(glm::vec3 a, glm::vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// The nearest entry that `open` accepts, or null.
template <class T, class Open>
T* NearestObjective(const std::vector<engine::Handle<T>>& list, glm::vec3 from, Open open) {
    T* best = nullptr;
    float bestD = 0.0f;
    for (const engine::Handle<T>& h : list) {
        T* t = h.get();
        if (!t || !open(*t)) continue;
        const float d = ObjectiveDistance2(t->transform().position(), from);
        // The strict comparison keeps the earlier entry on a tie; `!best` admits the first
        // accepted one whatever its distance.
        if (!best || d < bestD) {
            best = t;
            bestD = d;
        }
    }
    return best;
}

bool ObjectiveInPlay(const engine::Component& c) { return !c.IsDestroying() && c.gameObject().activeInHierarchy(); }

} // namespace

void AutopilotObjectives::Clear() {
    bombs_.clear();
    hostages_.clear();
    killTargets_.clear();
    vehicles_.clear();
    helis_.clear();
    extraction_ = {};
}

// Clearing comes before the null check, so a null level leaves every query empty.
void AutopilotObjectives::Resolve(_LevelManager* level) {
    Clear();
    if (!level) return;
    CollectObjectives(bombs_);
    std::vector<engine::Handle<HostageController>> characters;
    CollectObjectives(characters);
    // The roles are read once, here. A character flagged as both goes to the hostages only, and
    // one with neither flag is not an objective.
    for (const auto& h : characters) {
        if (h->isHostage) hostages_.push_back(h);
        else if (h->isToKill) killTargets_.push_back(h);
    }
    CollectObjectives(vehicles_);
    CollectObjectives(helis_);
    // The point named by the level wins; the scene is searched only when it names none.
    extraction_ = level->currentLevel.GoToExractionPoint;
    if (!extraction_)
        if (ExtractionPoint* point = engine::Engine::Current().FindObjectOfType<ExtractionPoint>(true))
            extraction_ = engine::Handle<engine::GameObject>(&point->gameObject());
}

BombController* AutopilotObjectives::NearestLiveBomb(glm::vec3 from) const {
    return NearestObjective(bombs_, from, [](const BombController& b) { return ObjectiveInPlay(b) && !b.IsFinished(); });
}

HostageController* AutopilotObjectives::NearestHostage(glm::vec3 from) const {
    return NearestObjective(hostages_, from,
                     [](const HostageController& h) { return ObjectiveInPlay(h) && !h.IsDead() && !h.IsRescued(); });
}

HostageController* AutopilotObjectives::NearestKillTarget(glm::vec3 from) const {
    return NearestObjective(killTargets_, from, [](const HostageController& h) { return ObjectiveInPlay(h) && !h.IsDead(); });
}

// Trucks and helicopters are unrelated lists, so each gives its own nearest and the two are
// compared. On equal distance the truck is chosen.
engine::GameObject* AutopilotObjectives::NearestVehicle(glm::vec3 from) const {
    auto alive = [](const auto& v) { return ObjectiveInPlay(v) && !v.isDead; };
    Enemy_VahicleController* truck = NearestObjective(vehicles_, from, alive);
    HeliController* heli = NearestObjective(helis_, from, alive);
    if (!truck) return heli ? &heli->gameObject() : nullptr;
    if (!heli) return &truck->gameObject();
    return ObjectiveDistance2(truck->transform().position(), from) <= ObjectiveDistance2(heli->transform().position(), from)
               ? &truck->gameObject()
               : &heli->gameObject();
}

} // namespace game
