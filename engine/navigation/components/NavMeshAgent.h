#pragma once
// Walks its object over the navigation mesh. While the component is live an agent
// exists in the navigation system at the object's position (minus baseOffset, the
// height of the object's pivot above the agent's feet); disabling it removes the
// agent. After every Update the object is moved to the agent (updatePosition) and
// turned towards its motion (updateRotation); moving the object by hand warps the
// agent there.
//
// A destination asked for before the mesh is baked (for instance from Start, in the
// frame the level is loaded) is kept, reported by pathPending, and planned when the
// bake is done. Unreachable destinations give a path to the nearest reachable point.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/navigation/NavAgent.h"
#include "engine/navigation/NavMesh.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {

class NavigationSystem;
class NavigationWorld;

class NavMeshAgent : public Component {
public:
    float speed() const { return speed_; }
    void SetSpeed(float speed);
    float acceleration() const { return acceleration_; }
    void SetAcceleration(float acceleration);
    float angularSpeed() const { return angularSpeed_; }  // degrees per second
    void SetAngularSpeed(float degreesPerSecond);
    float stoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float distance);
    bool autoBraking() const { return autoBraking_; }
    void SetAutoBraking(bool autoBraking);
    float radius() const { return radius_; }
    void SetRadius(float radius);
    float height() const { return height_; }
    void SetHeight(float height);
    bool obstacleAvoidance() const { return obstacleAvoidance_; }
    void SetObstacleAvoidance(bool avoid);
    float baseOffset() const { return baseOffset_; }
    void SetBaseOffset(float offset);
    bool updatePosition() const { return updatePosition_; }
    void SetUpdatePosition(bool update);
    bool updateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool update);

    // Plans a path there and starts walking. False (with an error logged) when the
    // agent is not live, when there is no mesh and none is coming, or when target is
    // not finite or beyond NavMesh::kMaxReach. Failures of one kind are logged once
    // until a destination is planned again, so a caller retrying every frame does not
    // flood the log.
    bool SetDestination(const glm::vec3& target);
    glm::vec3 destination() const;
    // Along the path; infinity while the path is pending, 0 without a path.
    float remainingDistance() const;
    glm::vec3 desiredVelocity() const;
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 steeringTarget() const;
    glm::vec3 nextPosition() const;  // the agent's position, with baseOffset
    bool isStopped() const { return isStopped_; }
    void SetStopped(bool stopped);
    bool hasPath() const;
    bool pathPending() const { return hasPending_; }
    NavPathStatus pathStatus() const;
    bool isOnNavMesh() const;
    void ResetPath();
    // Teleports agent and object; false when the agent is not live or the point is
    // not near the mesh (the agent is then put on the nearest point of the mesh, or,
    // beyond NavMesh::kMaxReach, left off the mesh with a line logged once) or not
    // finite (nothing moves).
    bool Warp(const glm::vec3& position);
    // Path from the agent to target without following it.
    NavPathStatus CalculatePath(const glm::vec3& target, std::vector<glm::vec3>& corners) const;

    NavAgentId agentId() const { return agent_; }

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<NavMeshAgent>& t);

private:
    friend class NavigationWorld;

    // Plans to target; an unreachable one is replaced by the nearest reachable point.
    bool Plan(NavigationWorld& world, const glm::vec3& target);
    NavAgentParams Params() const;
    void PushParams();
    void SanitizeLoadedValues();
    glm::vec3 Lift() const { return glm::vec3(0.0f, baseOffset_, 0.0f); }
    // Before the agents step: an object moved by hand warps its agent.
    void PushTransform(NavigationSystem& navigation);
    // After they step: the object follows the agent.
    void PullTransform(NavigationSystem& navigation);
    // After a bake: plans the destination asked for while it was pending.
    void AfterBake(NavigationSystem& navigation);
    // Logs once when the agent has been left off the mesh, and rearms when it is back.
    void CheckPlacement(NavigationSystem& navigation, const glm::vec3& position);
    // Logs message once per run of failed destinations.
    void ReportDestination(const std::string& message);

    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float stoppingDistance_ = 0.0f;
    bool autoBraking_ = true;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    bool obstacleAvoidance_ = true;
    float baseOffset_ = 0.0f;
    bool updatePosition_ = true;
    bool updateRotation_ = true;
    bool isStopped_ = false;

    NavAgentId agent_;
    bool hasPending_ = false;
    bool partial_ = false;  // the destination asked for is not reachable
    glm::vec3 pendingDestination_{0.0f};
    glm::vec3 writtenPosition_{0.0f};
    glm::quat writtenRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    int liveIndex_ = -1;
    bool reportedPlacement_ = false;
    bool reportedDestination_ = false;
};

} // namespace engine
