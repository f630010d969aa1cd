#pragma once
// The objectives of the level being played, as the planner knows them from the
// objective text and the map: the bombs, the hostages, the marked kill targets, the
// extraction point and the armed vehicles and helicopters. Collected once when the
// level is built (inactive waves included); the queries walk the kept handles and
// skip what is finished, dead or gone.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Handle.h"

namespace engine {
class GameObject;
} // namespace engine

namespace game {

class BombController;
class Enemy_VahicleController;
class HeliController;
class HostageController;
class _LevelManager;

class AutopilotObjectives {
public:
    // Collects the objectives of the loaded scenes for this level (null: none).
    void Resolve(_LevelManager* level);
    void Clear();

    // The nearest bomb still ticking, or null.
    BombController* NearestLiveBomb(glm::vec3 from) const;
    // The nearest hostage alive and not yet rescued, or null.
    HostageController* NearestHostage(glm::vec3 from) const;
    // The nearest marked target still alive, or null.
    HostageController* NearestKillTarget(glm::vec3 from) const;
    // The nearest vehicle or helicopter in play (active and not destroyed), or null.
    engine::GameObject* NearestVehicle(glm::vec3 from) const;
    // The level's extraction point, or null.
    engine::GameObject* extraction() const { return extraction_.get(); }

    size_t bombCount() const { return bombs_.size(); }
    size_t hostageCount() const { return hostages_.size(); }
    size_t killTargetCount() const { return killTargets_.size(); }
    size_t vehicleCount() const { return vehicles_.size() + helis_.size(); }

private:
    std::vector<engine::Handle<BombController>> bombs_;
    std::vector<engine::Handle<HostageController>> hostages_;
    std::vector<engine::Handle<HostageController>> killTargets_;
    std::vector<engine::Handle<Enemy_VahicleController>> vehicles_;
    std::vector<engine::Handle<HeliController>> helis_;
    engine::Handle<engine::GameObject> extraction_;
};

} // namespace game
