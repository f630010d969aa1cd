#pragma once
// Puts the navigation backend under the scene: owns the NavigationSystem, the live
// NavMeshSurfaces and NavMeshAgents.
//   After Update: objects of agents that were moved by hand are warped, the agents
//   are stepped by the frame's delta time, and their positions (and rotations when
//   updateRotation is on) are written to their objects.
//   End of frame: when a surface went live or away during the frame, the mesh is
//   baked again, once, from the physics world's static solid colliders (see
//   NavMeshSurface) and every agent is re-placed on it; destinations asked for
//   while the bake was pending are then planned.
// A failed bake logs the reason, leaves no mesh (agents stand still) and keeps the
// reason in lastError().
#include <string>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/navigation/NavigationSystem.h"

namespace engine {

class NavMeshAgent;
class NavMeshSurface;

class NavigationWorld : public EngineSystem {
public:
    NavigationWorld() = default;
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    // The current engine's navigation.
    static NavigationWorld& Current();

    NavigationSystem& system() { return navigation_; }
    const NavigationSystem& system() const { return navigation_; }

    void AfterUpdate() override;
    void EndFrame() override;

    // Bakes now with the settings of the first live surface (no surface: drops the
    // mesh). False when baking failed; lastError() says why.
    bool Rebuild();
    bool rebuildPending() const { return dirty_; }
    // The point of the mesh region reachable from `from` that is closest to target.
    // False without a mesh or when `from` is not near it.
    bool NearestReachablePoint(const glm::vec3& from, const glm::vec3& target, glm::vec3& out);
    const std::string& lastError() const { return lastError_; }
    // Meshes baked so far (each successful Rebuild).
    int bakeCount() const { return bakes_; }

private:
    friend class NavMeshAgent;
    friend class NavMeshSurface;

    void AddSurface(NavMeshSurface& surface);
    void RemoveSurface(NavMeshSurface& surface);
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);

    NavigationSystem navigation_;
    std::vector<NavMeshSurface*> surfaces_;  // in the order they went live
    std::vector<NavMeshAgent*> agents_;
    std::vector<NavTriangle> triangles_;
    std::vector<NavPolyRef> reachable_;
    bool dirty_ = false;
    int bakes_ = 0;
    std::string lastError_;
};

} // namespace engine
