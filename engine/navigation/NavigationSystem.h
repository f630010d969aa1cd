#pragma once
// Owns the level's navigation mesh and simulates the agents walking on it:
// path following with acceleration and braking, stopping distance, avoidance of
// other agents, and re-placement when the mesh is rebaked.
//
// Agents live on the mesh surface: positions are feet positions. Callers read
// positions after Update to move their objects, and report objects moved by hand
// with Warp. Paths are computed synchronously, so a path is never pending.
// Everything is processed in slot order, so the same inputs give the same motion.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavGeometry.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSettings.h"

class dtObstacleAvoidanceQuery;

namespace engine {

class NavigationSystem {
public:
    NavigationSystem();
    ~NavigationSystem();
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    // Bakes a mesh and makes it current (see SetNavMesh). On failure the current
    // mesh and all agents are left as they were.
    bool BuildNavMesh(std::span<const NavTriangle> triangles, const NavMeshSettings& settings, std::string& error);
    // Makes mesh current. Every agent is re-placed on it at its position, and agents
    // that were walking somewhere plan again to the same destination.
    void SetNavMesh(NavMesh&& mesh);
    // Drops the mesh: agents stay where they are, off any mesh, keeping destinations.
    void ClearNavMesh();
    const NavMesh* navMesh() const { return mesh_.get(); }

    // Adds an agent placed on the mesh at position. Far from the mesh it is put on
    // the closest point of the mesh and WasPlacedOffMesh reports it; beyond
    // NavMesh::kMaxReach it stays where it is, off the mesh, until warped back. Returns
    // a null id when params are not valid or position is not finite.
    NavAgentId AddAgent(const glm::vec3& position, const NavAgentParams& params = {});
    bool RemoveAgent(NavAgentId id);
    bool IsValid(NavAgentId id) const;
    int agentCount() const { return liveAgents_; }
    static bool ValidateParams(const NavAgentParams& params, std::string& error);

    // Operations on a removed (stale) id do nothing and return false.
    bool SetParams(NavAgentId id, const NavAgentParams& params);
    NavAgentParams GetParams(NavAgentId id) const;
    // A disabled agent keeps its state but does not move and is not an obstacle.
    bool SetEnabled(NavAgentId id, bool enabled);
    bool IsEnabled(NavAgentId id) const;

    // Plans a path and starts walking. An unreachable destination gives a partial
    // path to the reachable point closest to it. False when the agent is disabled,
    // not on a mesh or the point is not finite or beyond NavMesh::kMaxReach.
    bool SetDestination(NavAgentId id, const glm::vec3& destination);
    // Forgets the path; the agent brakes to a stop.
    bool ResetPath(NavAgentId id);
    // A stopped agent stays put at once but keeps its path; unstopping resumes it.
    bool SetStopped(NavAgentId id, bool stopped);
    bool IsStopped(NavAgentId id) const;
    // Teleports the agent (snapped onto the mesh, velocity cleared) and re-plans
    // its path if it was walking. False when it could not be placed near position;
    // beyond NavMesh::kMaxReach it is left there, off the mesh.
    bool Warp(NavAgentId id, const glm::vec3& position);
    // Moves the agent by offset along the mesh surface (walls stop it), keeping its path.
    bool Move(NavAgentId id, const glm::vec3& offset);
    // Overrides the current velocity (horizontal part); acceleration carries on from it.
    bool SetVelocity(NavAgentId id, const glm::vec3& velocity);
    bool SetRotation(NavAgentId id, const glm::quat& rotation);
    // Path from the agent to target, without changing what the agent does.
    NavPathStatus CalculatePath(NavAgentId id, const glm::vec3& target, std::vector<glm::vec3>& corners) const;

    glm::vec3 GetPosition(NavAgentId id) const;
    glm::vec3 GetVelocity(NavAgentId id) const;        // horizontal
    glm::vec3 GetDesiredVelocity(NavAgentId id) const; // where steering wants to go, before acceleration
    glm::quat GetRotation(NavAgentId id) const;        // yaw turning towards the motion at angularSpeed
    glm::vec3 GetDestination(NavAgentId id) const;     // as requested
    glm::vec3 GetSteeringTarget(NavAgentId id) const;  // next corner, or the position with no path
    // Length of the rest of the path along its corners; 0 without a path.
    float GetRemainingDistance(NavAgentId id) const;
    // True while walking to a destination or holding within stoppingDistance of it.
    // Reaching the end of the path itself clears it.
    bool HasPath(NavAgentId id) const;
    bool IsPathPending(NavAgentId) const { return false; }
    NavPathStatus GetPathStatus(NavAgentId id) const; // of the last planned path
    bool IsOnNavMesh(NavAgentId id) const;
    bool WasPlacedOffMesh(NavAgentId id) const;
    // The agent position followed by the corners still ahead; empty without a path.
    std::vector<glm::vec3> GetPathCorners(NavAgentId id) const;

    // Advances every enabled agent by dt seconds (long frames run in sub-steps).
    void Update(float dt);

private:
    struct AgentState;
    struct AvoidanceDeleter {
        void operator()(dtObstacleAvoidanceQuery* p) const;
    };

    AgentState* Find(NavAgentId id);
    const AgentState* Find(NavAgentId id) const;
    bool Place(AgentState& agent, const glm::vec3& position);
    bool Replan(AgentState& agent);
    void RefreshCorners(AgentState& agent, float dt = 0.0f);
    void ClearPath(AgentState& agent);
    void Step(float dt);
    void FindNeighbours(const std::vector<int>& active);
    void SteerAgent(AgentState& agent, float dt);
    void AvoidAgents(int index);
    void ResolveCollisions(const std::vector<int>& active);

    std::unique_ptr<NavMesh> mesh_;
    std::vector<std::unique_ptr<AgentState>> agents_;
    std::vector<std::uint32_t> freeSlots_;
    int liveAgents_ = 0;
    std::unique_ptr<dtObstacleAvoidanceQuery, AvoidanceDeleter> avoidance_;
    // Scratch buffers reused every step.
    std::vector<NavPolyRef> polyScratch_;
    std::vector<float> cornerScratch_;
    std::vector<unsigned char> cornerFlagScratch_;
    std::vector<NavPolyRef> cornerPolyScratch_;
    std::vector<int> activeScratch_;
    struct Cell {
        std::int64_t key;  // cell column and row
        int slot;
    };
    std::vector<Cell> cellScratch_;  // active agents by neighbour cell
};

} // namespace engine
