#pragma once
// Walks a character with a navigation agent round `PatrolPositions` in a loop,
// holding `PatrolHoldTime` seconds of game time at each reached position. Without an
// agent or positions the whole object is removed when it is created. The first leg
// starts when the component first runs (towards position 0, unless `startMoving` is
// off: then the character waits for a call of `StartPatrolRoutine`).
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/registry/TypeBuilderFwd.h"

namespace engine {
class GameObject;
class NavMeshAgent;
} // namespace engine

namespace game {

class Patrol : public engine::Component {
public:
    float BaseAcceleration = 10.0f;
    float BaseSpeed = 5.0f;
    float StoppingDistance = 0.0f;
    float StopThresholdDistance = 0.1f;
    float PatrolHoldTime = 0.0f;
    std::vector<glm::vec3> PatrolPositions;
    bool startMoving = true;  // set off towards the first position when first run

    void Awake() override;
    void Start() override;
    void Update() override;

    // Holds at the current position, then sets off towards the next one.
    void StartPatrolRoutine();

    int patrolPositionIndex() const { return _patrolPositionIndex; }
    bool moving() const { return _moving; }

    static void Reflect(engine::TypeBuilder<Patrol>& t);

private:
    engine::Routine PatrolRoutine();

    engine::Handle<engine::NavMeshAgent> _agent;
    engine::Handle<engine::GameObject> _thisTransform;  // the object whose position is read
    int _patrolPositionIndex = 0;
    bool _moving = false;
};

} // namespace game
