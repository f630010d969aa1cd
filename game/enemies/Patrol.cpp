/*
 * Alternates between walking and holding. Update compares the distance to the agent's destination,
 * and on arrival StartPatrolRoutine starts a coroutine that waits, advances the index and sends
 * the agent on. The two meet in _moving, which is set for a leg and cleared for a hold, so Update
 * stays idle while the character waits.
 */
#include "game/enemies/Patrol.h"

#include <glm/geometric.hpp>

#include "engine/core/ComponentReflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/navigation/components/NavMeshAgent.h"

namespace game {

void Patrol::Reflect(engine::TypeBuilder<Patrol>& t) {
    t.Field("BaseAcceleration", &Patrol::BaseAcceleration)
        .Field("BaseSpeed", &Patrol::BaseSpeed)
        .Field("StoppingDistance", &Patrol::StoppingDistance)
        .Field("StopThresholdDistance", &Patrol::StopThresholdDistance)
        .Field("PatrolHoldTime", &Patrol::PatrolHoldTime)
        .Field("PatrolPositions", &Patrol::PatrolPositions)
        .Field("startMoving", &Patrol::startMoving)
        .Field("_agent", &Patrol::_agent)
        .Field("_thisTransform", &Patrol::_thisTransform)
        .Field("_patrolPositionIndex", &Patrol::_patrolPositionIndex)
        .Field("_moving", &Patrol::_moving)
        .Method("StartPatrolRoutine", &Patrol::StartPatrolRoutine);
}

void Patrol::Awake() {
    _agent = GetComponent<engine::NavMeshAgent>();
    _thisTransform = &gameObject();
    if (!_agent || PatrolPositions.empty()) engine::Destroy(&gameObject());
}

void Patrol::Start() {
    engine::NavMeshAgent* agent = _agent.get();
    if (!agent || PatrolPositions.empty()) return;  // on its way out
    agent->SetAcceleration(BaseAcceleration);
    agent->SetSpeed(BaseSpeed);
    agent->SetStoppingDistance(StoppingDistance);
    if (!startMoving) return;
    // The first leg: towards the first position, then round the route from there.
    _patrolPositionIndex = 0;
    agent->SetDestination(PatrolPositions[0]);
    _moving = true;
}

void Patrol::Update() {
    if (!_moving) return;
    engine::NavMeshAgent* agent = _agent.get();
    engine::GameObject* self = _thisTransform.get();
    if (!agent || !self) return;
    // Arrival is judged by StopThresholdDistance, not by the agent, so StoppingDistance has to
    // stay below it; otherwise the agent may halt too far away to count as arrived.
    if (glm::distance(self->transform().position(), agent->destination()) < StopThresholdDistance) StartPatrolRoutine();
}

void Patrol::StartPatrolRoutine() { StartCoroutine(PatrolRoutine()); }

engine::Routine Patrol::PatrolRoutine() {
    // Cleared first, so one arrival starts one hold.
    _moving = false;
    co_await engine::WaitForSeconds(PatrolHoldTime);
    if (PatrolPositions.empty()) co_return;
    // With 3 positions the index runs 0, 1, 2, 0. It advances before it is used, so with
    // startMoving off the first call of StartPatrolRoutine leads to position 1.
    _patrolPositionIndex = (_patrolPositionIndex + 1) % static_cast<int>(PatrolPositions.size());
    if (engine::NavMeshAgent* agent = _agent.get()) agent->SetDestination(PatrolPositions[_patrolPositionIndex]);
    _moving = true;
}

} // namespace game
