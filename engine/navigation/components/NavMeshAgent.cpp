/*
 * Mirrors one game object in the navigation system: setters validate and store a value, then push
 * it to the agent, and queries read the agent back or return a neutral value while there is none.
 * OnEnable creates the agent and joins the world's list, and OnDisable undoes both. Each frame
 * NavigationWorld calls PushTransform, steps the system, then calls PullTransform. The last
 * position and rotation exchanged with the agent are kept, so a transform that differs from them
 * counts as moved by hand. Destinations go through Plan, either at once or from AfterBake when a
 * rebuild was pending.
 */
#include "engine/navigation/components/NavMeshAgent.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/ComponentReflect.h"
#include "engine/core/Debug.h"
#include "engine/core/Finite.h"
#include "engine/core/GameObject.h"
#include "engine/navigation/components/NavigationWorld.h"

namespace engine {

namespace {

NavigationSystem& Navigation() { return NavigationWorld::Current().system(); }


std::string Format(const glm::vec3& v) {
    // A float printed with %g takes at most 12 characters, as in -1.17549e-38, so three of them
    // plus punctuation need 42 and fit. NaN and infinity print as words, which the error messages
    // rely on.
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g)", v.x, v.y, v.z);
    return buf;
}

void RequireAtLeast(const char* where, float v, float least, const char* what) {
    // The finite test is needed for NaN, because NaN < least is false and would pass the range
    // check alone.
    if (!std::isfinite(v) || v < least)
        throw std::invalid_argument(std::string("NavMeshAgent::") + where + ": " + what + " must be finite and >= " +
                                    std::to_string(least));
}

} // namespace

// --- settings ------------------------------------------------------------------

NavAgentParams NavMeshAgent::Params() const {
    NavAgentParams p;
    p.radius = radius_;
    p.height = height_;
    p.speed = speed_;
    p.acceleration = acceleration_;
    p.angularSpeed = angularSpeed_;
    p.stoppingDistance = stoppingDistance_;
    p.autoBraking = autoBraking_;
    p.obstacleAvoidance = obstacleAvoidance_;
    return p;
}

// Does nothing while there is no agent. Settings changed in that time are not lost, since OnEnable
// hands the full Params() to the new agent.
void NavMeshAgent::PushParams() {
    if (!agent_.IsNull()) Navigation().SetParams(agent_, Params());
}

void NavMeshAgent::SetSpeed(float speed) {
    // Checked before anything is stored, so a throw leaves both the field and the live agent as
    // they were. The other throwing setters keep the same order.
    RequireAtLeast("SetSpeed", speed, 0.0f, "speed");
    speed_ = speed;
    PushParams();
}

void NavMeshAgent::SetAcceleration(float acceleration) {
    RequireAtLeast("SetAcceleration", acceleration, 0.0f, "acceleration");
    acceleration_ = acceleration;
    PushParams();
}

void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) {
    RequireAtLeast("SetAngularSpeed", degreesPerSecond, 0.0f, "angular speed");
    angularSpeed_ = degreesPerSecond;
    PushParams();
}

void NavMeshAgent::SetStoppingDistance(float distance) {
    RequireAtLeast("SetStoppingDistance", distance, 0.0f, "stopping distance");
    stoppingDistance_ = distance;
    PushParams();
}

void NavMeshAgent::SetAutoBraking(bool autoBraking) {
    autoBraking_ = autoBraking;
    PushParams();
}

void NavMeshAgent::SetRadius(float radius) {
    RequireAtLeast("SetRadius", radius, 0.0f, "radius");
    radius_ = radius;
    PushParams();
}

void NavMeshAgent::SetHeight(float height) {
    // Zero is refused here, while radius, speed and the other lengths accept it.
    if (!std::isfinite(height) || height <= 0.0f)
        throw std::invalid_argument("NavMeshAgent::SetHeight: height must be finite and > 0");
    height_ = height;
    PushParams();
}

void NavMeshAgent::SetObstacleAvoidance(bool avoid) {
    obstacleAvoidance_ = avoid;
    PushParams();
}

// The agent stays where it is and the object shifts around it: with the agent at y = 2, an offset
// of 0.5 puts the object at y = 2.5. When updatePosition_ is off the object is left alone.
void NavMeshAgent::SetBaseOffset(float offset) {
    if (!std::isfinite(offset)) throw std::invalid_argument("NavMeshAgent::SetBaseOffset: offset is not finite");
    baseOffset_ = offset;
    if (!agent_.IsNull() && updatePosition_) {
        transform().SetPosition(Navigation().GetPosition(agent_) + Lift());
        // Reads the position back instead of keeping the sum above. PushTransform compares
        // exactly, so any rounding in the transform would otherwise look like a move by hand and
        // warp the agent.
        writtenPosition_ = transform().position();
    }
}

void NavMeshAgent::SetUpdatePosition(bool update) {
    if (update == updatePosition_) return;
    updatePosition_ = update;
    // Taking the object back over: the agent starts from wherever the object now is.
    if (update && !agent_.IsNull()) {
        // World position to agent position is always minus Lift(), and the way back is plus. An
        // object at y = 3 with baseOffset_ 1 gives an agent at y = 2.
        Navigation().Warp(agent_, transform().position() - Lift());
        writtenPosition_ = transform().position();
    }
}

void NavMeshAgent::SetUpdateRotation(bool update) {
    if (update == updateRotation_) return;
    updateRotation_ = update;
    // The agent takes the object's present rotation first; otherwise the next PullTransform would
    // snap the object to the heading the agent had kept meanwhile.
    if (update && !agent_.IsNull()) {
        Navigation().SetRotation(agent_, transform().rotation());
        writtenRotation_ = transform().rotation();
    }
}

// --- path ------------------------------------------------------------------------

bool NavMeshAgent::Plan(NavigationWorld& world, const glm::vec3& target) {
    NavigationSystem& navigation = world.system();
    // Cleared before the attempt, so a failed plan does not leave the flag of an earlier target
    // behind.
    partial_ = false;
    if (!navigation.SetDestination(agent_, target)) return false;
    if (navigation.GetPathStatus(agent_) != NavPathStatus::Partial) return true;
    // Remembered here because the second SetDestination below aims at a reachable point and may
    // end with a complete path. pathStatus() uses the flag to keep reporting Partial for the
    // target the caller asked for.
    partial_ = true;
    // The planner's partial path ends near the target only roughly: head for the
    // reachable point that is really the closest.
    glm::vec3 nearest;
    // Without a better candidate the planner's own partial path stays in use, and that still
    // counts as success.
    if (!world.NearestReachablePoint(navigation.GetPosition(agent_), target, nearest)) return true;
    const std::vector<glm::vec3> corners = navigation.GetPathCorners(agent_);
    // A path without corners ends where the agent stands.
    const glm::vec3 end = corners.empty() ? navigation.GetPosition(agent_) : corners.back();
    // The small margin avoids replanning for a negligible gain. With the path ending 5.0 from the
    // target, a point at 4.2 is taken (4.201 < 5.0), but one at 4.9995 is not (5.0005 is not below
    // 5.0).
    if (glm::distance(nearest, target) + 1e-3f < glm::distance(end, target)) navigation.SetDestination(agent_, nearest);
    return true;
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    if (!IsFinite(target)) {
        ReportDestination("NavMeshAgent.SetDestination on '" + gameObject().name() + "': destination " + Format(target) +
                          " is not finite; no path");
        return false;
    }
    if (agent_.IsNull()) {
        Debug::LogError("NavMeshAgent.SetDestination called on an agent that is not active ('" + gameObject().name() +
                        "')");
        return false;
    }
    NavigationWorld& world = NavigationWorld::Current();
    // True here means only that the request was accepted. AfterBake plans it later and logs a
    // warning if that fails.
    if (world.rebuildPending()) {
        // The mesh is about to change: plan on the new one.
        pendingDestination_ = target;
        hasPending_ = true;
        return true;
    }
    hasPending_ = false;
    if (Plan(world, target)) {
        // Success rearms the error log, so the next failure is reported again.
        reportedDestination_ = false;
        return true;
    }
    // Planning failed for one of two reasons, told apart by whether the agent itself stands on the
    // mesh.
    if (world.system().IsOnNavMesh(agent_))
        ReportDestination("NavMeshAgent.SetDestination on '" + gameObject().name() + "': destination " +
                          Format(target) + " is too far from the navigation mesh; no path");
    else
        ReportDestination("NavMeshAgent.SetDestination: '" + gameObject().name() + "' is not on a navigation mesh");
    return false;
}

void NavMeshAgent::ReportDestination(const std::string& message) {
    if (reportedDestination_) return;
    reportedDestination_ = true;
    Debug::LogError(message);
}

// The position is used only in the message; the test looks at where the agent is. With no mesh at
// all nothing is logged and the warning is rearmed, so it can appear once a mesh exists.
void NavMeshAgent::CheckPlacement(NavigationSystem& navigation, const glm::vec3& position) {
    if (navigation.IsOnNavMesh(agent_) || !navigation.navMesh()) {
        reportedPlacement_ = false;
        return;
    }
    if (reportedPlacement_) return;
    reportedPlacement_ = true;
    Debug::LogWarning("NavMeshAgent on '" + gameObject().name() + "': position " + Format(position) +
                      " is too far from the navigation mesh; the agent stays off it");
}

glm::vec3 NavMeshAgent::destination() const {
    // The waiting target comes first, because the agent has not been told about it yet.
    if (hasPending_) return pendingDestination_;
    return agent_.IsNull() ? transform().position() : Navigation().GetDestination(agent_);
}

float NavMeshAgent::remainingDistance() const {
    // Infinity keeps an arrival test such as remainingDistance() <= stoppingDistance() from
    // passing before the path is planned.
    if (hasPending_) return std::numeric_limits<float>::infinity();
    return agent_.IsNull() ? 0.0f : Navigation().GetRemainingDistance(agent_);
}

glm::vec3 NavMeshAgent::desiredVelocity() const {
    return agent_.IsNull() ? glm::vec3(0.0f) : Navigation().GetDesiredVelocity(agent_);
}

glm::vec3 NavMeshAgent::velocity() const { return agent_.IsNull() ? glm::vec3(0.0f) : Navigation().GetVelocity(agent_); }

void NavMeshAgent::SetVelocity(const glm::vec3& velocity) {
    if (!IsFinite(velocity)) {
        Debug::LogError("NavMeshAgent.SetVelocity on '" + gameObject().name() + "': velocity " + Format(velocity) +
                        " is not finite; ignored");
        return;
    }
    if (!agent_.IsNull()) Navigation().SetVelocity(agent_, velocity);
}

glm::vec3 NavMeshAgent::steeringTarget() const {
    return agent_.IsNull() ? transform().position() : Navigation().GetSteeringTarget(agent_);
}

// Also useful with updatePosition_ off: it then tells where the object would be if it followed the
// agent.
glm::vec3 NavMeshAgent::nextPosition() const {
    return agent_.IsNull() ? transform().position() : Navigation().GetPosition(agent_) + Lift();
}

void NavMeshAgent::SetStopped(bool stopped) {
    // Stored even without an agent; OnEnable applies it to the one it creates.
    isStopped_ = stopped;
    if (!agent_.IsNull()) Navigation().SetStopped(agent_, stopped);
}

bool NavMeshAgent::hasPath() const { return !agent_.IsNull() && Navigation().HasPath(agent_); }

NavPathStatus NavMeshAgent::pathStatus() const {
    if (agent_.IsNull()) return NavPathStatus::Invalid;
    const NavPathStatus status = Navigation().GetPathStatus(agent_);
    // An Invalid status passes through unchanged, so partial_ can only turn a usable path into a
    // partial one.
    return partial_ && status != NavPathStatus::Invalid ? NavPathStatus::Partial : status;
}

bool NavMeshAgent::isOnNavMesh() const { return !agent_.IsNull() && Navigation().IsOnNavMesh(agent_); }

void NavMeshAgent::ResetPath() {
    // The waiting target has to go too, or AfterBake would start the agent walking again after the
    // reset.
    hasPending_ = false;
    partial_ = false;
    if (!agent_.IsNull()) Navigation().ResetPath(agent_);
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
    if (!IsFinite(position)) {
        // Shares its flag with CheckPlacement, which rearms it when it next finds the agent on the
        // mesh or finds no mesh.
        if (!reportedPlacement_)
            Debug::LogError("NavMeshAgent.Warp on '" + gameObject().name() + "': position " + Format(position) +
                            " is not finite; the agent stays where it is");
        reportedPlacement_ = true;
        return false;
    }
    if (agent_.IsNull()) return false;
    NavigationSystem& navigation = Navigation();
    const bool near = navigation.Warp(agent_, position - Lift());
    // The object goes where the agent really landed, not to the requested point, and does so even
    // when updatePosition_ is off. Asked for y = 1 with baseOffset_ 1, an agent that lands at y =
    // 0.2 puts the object at y = 1.2.
    transform().SetPosition(navigation.GetPosition(agent_) + Lift());
    writtenPosition_ = transform().position();
    CheckPlacement(navigation, position);
    return near;
}

NavPathStatus NavMeshAgent::CalculatePath(const glm::vec3& target, std::vector<glm::vec3>& corners) const {
    // Emptied before the checks, so an Invalid result never leaves corners of an earlier call in
    // the caller's vector.
    corners.clear();
    if (agent_.IsNull() || !IsFinite(target)) return NavPathStatus::Invalid;
    return Navigation().CalculatePath(agent_, target, corners);
}

// --- lifecycle -------------------------------------------------------------------

void NavMeshAgent::SanitizeLoadedValues() {
    std::string why;
    // Values set through the fields bound in Reflect skip the setters' checks, so they are tested
    // here before an agent is made from them.
    if (NavigationSystem::ValidateParams(Params(), why)) return;
    Debug::LogWarning("NavMeshAgent on '" + gameObject().name() + "': " + why + "; out-of-range values are corrected");
    auto atLeast = [](float& v, float least) {
        if (!std::isfinite(v) || v < least) v = least;
    };
    // Both NaN and negative numbers become the minimum: a speed of -3 turns into 0.
    atLeast(speed_, 0.0f);
    atLeast(acceleration_, 0.0f);
    atLeast(angularSpeed_, 0.0f);
    atLeast(stoppingDistance_, 0.0f);
    atLeast(radius_, 0.0f);
    // Height has no usable minimum to clamp to, so it falls back to the member's default.
    if (!std::isfinite(height_) || height_ <= 0.0f) height_ = 2.0f;
}

void NavMeshAgent::OnEnable() {
    // Must come before AddAgent, which receives Params().
    SanitizeLoadedValues();
    NavigationWorld& world = NavigationWorld::Current();
    NavigationSystem& navigation = world.system();
    agent_ = navigation.AddAgent(transform().position() - Lift(), Params());
    // Returns before joining the world's list. PushTransform and PullTransform use agent_ without
    // a null test, so only components with a valid agent may be listed.
    if (agent_.IsNull()) {
        Debug::LogError("NavMeshAgent on '" + gameObject().name() + "': the agent could not be created");
        return;
    }
    navigation.SetStopped(agent_, isStopped_);
    navigation.SetRotation(agent_, transform().rotation());
    // Records the starting transform, so the first PushTransform does not mistake it for a move by
    // hand.
    writtenPosition_ = transform().position();
    writtenRotation_ = transform().rotation();
    hasPending_ = partial_ = false;
    world.AddAgent(*this);
    CheckPlacement(navigation, transform().position());
}

void NavMeshAgent::OnDisable() {
    NavigationWorld& world = NavigationWorld::Current();
    // Leaves the list first, so the per-frame loops cannot reach a component whose agent is gone.
    // This is harmless if OnEnable failed, as liveIndex_ is then still -1.
    world.RemoveAgent(*this);
    if (!agent_.IsNull()) world.system().RemoveAgent(agent_);
    // The null handle switches the queries to their answers for an agent that is not live.
    agent_ = {};
    hasPending_ = false;
}

// --- per frame -------------------------------------------------------------------

void NavMeshAgent::PushTransform(NavigationSystem& navigation) {
    const Transform& t = transform();
    if (updatePosition_) {
        const glm::vec3 p = t.position();
        // An exact comparison: any difference from the last exchanged position, however small,
        // warps the agent.
        if (p != writtenPosition_) {
            navigation.Warp(agent_, p - Lift());
            writtenPosition_ = p;
            CheckPlacement(navigation, p);
        }
    }
    if (updateRotation_) {
        const glm::quat r = t.rotation();
        if (r != writtenRotation_) {
            navigation.SetRotation(agent_, r);
            writtenRotation_ = r;
        }
    }
}

void NavMeshAgent::PullTransform(NavigationSystem& navigation) {
    Transform& t = transform();
    if (updatePosition_) {
        t.SetPosition(navigation.GetPosition(agent_) + Lift());
        // Read back after writing, so that the next PushTransform sees no change unless someone
        // else moved the object.
        writtenPosition_ = t.position();
    }
    if (updateRotation_) {
        t.SetRotation(navigation.GetRotation(agent_));
        writtenRotation_ = t.rotation();
    }
}

void NavMeshAgent::AfterBake(NavigationSystem& navigation) {
    CheckPlacement(navigation, transform().position());
    if (!hasPending_) return;
    // Cleared before planning, so pathPending() ends with the bake whether or not a path is found.
    hasPending_ = false;
    if (!Plan(NavigationWorld::Current(), pendingDestination_))
        Debug::LogWarning("NavMeshAgent on '" + gameObject().name() +
                          "': the destination asked for before the bake cannot be reached (no mesh)");
}

void NavMeshAgent::Reflect(TypeBuilder<NavMeshAgent>& t) {
    // Binds the members themselves, not the setters, so range checks do not run on this route;
    // SanitizeLoadedValues covers it at the next OnEnable.
    t.Field("speed", &NavMeshAgent::speed_)
        .Field("acceleration", &NavMeshAgent::acceleration_)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed_)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance_)
        .Field("autoBraking", &NavMeshAgent::autoBraking_)
        .Field("radius", &NavMeshAgent::radius_)
        .Field("height", &NavMeshAgent::height_)
        .Field("obstacleAvoidance", &NavMeshAgent::obstacleAvoidance_)
        .Field("baseOffset", &NavMeshAgent::baseOffset_)
        .Field("updatePosition", &NavMeshAgent::updatePosition_)
        .Field("updateRotation", &NavMeshAgent::updateRotation_)
        .Field("isStopped", &NavMeshAgent::isStopped_)
        .Method("ResetPath", &NavMeshAgent::ResetPath);
}

} // namespace engine
