/*
 * Moves agents across a navigation mesh. Each agent lives in a reusable slot, is addressed by slot
 * and generation, and keeps a Detour path corridor that ties its position to the mesh. Place puts
 * an agent on the mesh, Replan fills its corridor and RefreshCorners derives from it the next
 * corners and the remaining distance, which steering reads. Update splits a frame into steps; a
 * step shortens corridors, finds neighbours, steers, avoids, moves, separates overlapping agents,
 * turns them and refreshes their corners. Scratch buffers and the avoidance query are shared
 * between agents, so calls on one system must not overlap.
 */
#include "engine/navigation/NavigationSystem.h"

#include <DetourCommon.h>
#include <DetourLocalBoundary.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Finite.h"
#include "engine/navigation/NavMeshBuilder.h"

namespace engine {

namespace {

constexpr float kMaxStep = 0.1f;             // longer frames are split into sub-steps
// Together with kMaxStep this covers 10 seconds of frame time. Beyond that the steps grow instead:
// 20 seconds become 100 steps of 0.2.
constexpr int kMaxSubsteps = 100;
constexpr float kArriveEpsilon = 0.01f;      // the corridor drops corners this close as reached
// Sizes both the neighbour list of an agent and the circle capacity of the avoidance query, so
// AvoidAgents can add its whole list.
constexpr int kMaxNeighbours = 6;
constexpr std::size_t kMaxAgents = 0xfffe;
// A radius of 0.4 m gives a range of 4.8 m. The same range is used to collect nearby walls.
constexpr float kNeighbourRangeInRadii = 12.0f;
constexpr int kCollisionIterations = 4;
// An isolated pair loses 70% of its overlap per pass, so after the four passes 0.3^4, less than
// 1%, is left. Correcting less than the full overlap damps jitter in crowds.
constexpr float kCollisionResolveFactor = 0.7f;
// The corridor must have more room than the path handed to setCorridor, and moving may put further
// polygons in front of it.
constexpr int kCorridorCapacity = NavMesh::kMaxPathPolys + 8;
constexpr float kOptimizeRangeInRadii = 30.0f;
constexpr int kSteerCorners = 4;             // corners string-pulled every step
constexpr float kTurnMinSpeed = 0.05f;       // slower than this the heading is left alone

glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}

float Distance2D(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

glm::vec3 ClampLength(const glm::vec3& v, float maxLength) {
    const float length = glm::length(v);
    if (length <= maxLength || length <= 0.0f) return v;
    return v * (maxLength / length);
}

// Maps an angle to [-pi, pi), so a difference of headings becomes the shorter turn: 3/2 pi gives
// -pi/2. fmod keeps the sign of its input, hence the correction for negative values.
float WrapAngle(float a) {
    const float twoPi = glm::two_pi<float>();
    a = std::fmod(a + glm::pi<float>(), twoPi);
    if (a < 0.0f) a += twoPi;
    return a - glm::pi<float>();
}

// Fastest speed from which the agent still stops within distance when it slows by
// acceleration * dt every step of length dt: the discrete form of sqrt(2 a d). On
// the step that lands it the speed is at most acceleration * dt, so coming to rest
// never needs more deceleration than the agent has.
float BrakingSpeed(float distance, float acceleration, float dt) {
    // Solves distance = perStep * dt * n * (n + 1) / 2 for the number of steps n. With
    // acceleration 8, dt 0.1 and distance 1, perStep is 0.8 and the result about 3.62, where the
    // continuous formula gives 4. Distance 0 gives speed 0, and without acceleration the result is
    // 0 as the agent could not brake.
    const float perStep = acceleration * dt;
    if (perStep <= 0.0f) return 0.0f;
    return perStep * (std::sqrt(0.25f + 2.0f * distance / (perStep * dt)) - 0.5f);
}

// Tuning of Detour's velocity sampling. Leaving the desired velocity costs more than changing the
// current one (2.0 against 0.75), and an early impact weighs most at 2.5. Collisions are looked
// for up to 2.5 seconds ahead.
dtObstacleAvoidanceParams AvoidanceParams() {
    dtObstacleAvoidanceParams p{};
    p.velBias = 0.5f;
    p.weightDesVel = 2.0f;
    p.weightCurVel = 0.75f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = 2.5f;
    p.gridSize = 33;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 2;
    return p;
}

} // namespace

// State of one slot. It outlives the agent: a removed agent's slot keeps its allocated corridor
// for the next one. A path is followed when pursuing and onMesh are both set; pursuing alone
// survives the loss of the mesh, so that SetNavMesh can plan again.
struct NavigationSystem::AgentState {
    // Must match the generation in an id. Find treats 0 as invalid, so counting starts at 1.
    std::uint32_t generation = 1;
    bool alive = false;
    NavAgentParams params;
    bool enabled = true;
    bool stopped = false;
    bool onMesh = false;
    // Set when no polygon lay within the query extents and the agent was moved to the mesh from
    // further away.
    bool placedOffMesh = false;
    bool pursuing = false; // wants to reach destination (walking or holding within stoppingDistance)
    NavPathStatus pathStatus = NavPathStatus::Invalid;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    glm::vec3 desiredVelocity{0.0f};
    glm::vec3 destination{0.0f};
    float yaw = 0.0f; // radians about +y, 0 faces +z
    // Path length from the position through the corners to the end; 0 without a path.
    float remaining = 0.0f;
    // The next few corners ahead of the position (the path end last when they reach it).
    std::vector<glm::vec3> corners;
    // Also true without corners. Step relies on it to know that a single remaining corner is the
    // end of the path.
    bool cornersReachEnd = true;
    // The whole string-pulled path as last pulled, and the path length from each of
    // its corners to the end: corners further ahead than the steering ones are read
    // from here while the steering corners still line up with it.
    std::vector<glm::vec3> farCorners;
    // Gaps of 3 and 2 metres between three corners give 5, 2, 0.
    std::vector<float> farLengths;
    size_t farIndex = 0; // where corners.back() sits in farCorners
    // Cleared when the corridor is replaced or shortcut, since the cached corners then belong to
    // another path.
    bool farValid = false;
    dtPathCorridor corridor;
    dtLocalBoundary boundary;

    // Per-step scratch.
    glm::vec3 steer{0.0f};   // velocity the path asks for
    glm::vec3 planned{0.0f}; // after avoidance
    glm::vec3 displacement{0.0f};
    // Indices into agents_, nearest first; the first neighbourCount are valid. Found once per step
    // and used for both avoidance and collisions.
    int neighbours[kMaxNeighbours] = {};
    int neighbourCount = 0;

    // Agents for which this is false are not pushed and do not sample for avoidance; others take
    // the whole overlap with them.
    bool Movable() const { return !stopped && params.obstacleAvoidance; }
};

void NavigationSystem::AvoidanceDeleter::operator()(dtObstacleAvoidanceQuery* p) const {
    dtFreeObstacleAvoidanceQuery(p);
}

NavigationSystem::NavigationSystem() {
    avoidance_.reset(dtAllocObstacleAvoidanceQuery());
    // Room for 8 wall segments besides the circles. If this fails, avoidance_ stays null and
    // AvoidAgents leaves the path velocity unchanged.
    if (avoidance_ && !avoidance_->init(kMaxNeighbours, 8)) avoidance_.reset();
}

// Defined here because destroying the agents needs the complete AgentState, which is visible in
// this file.
NavigationSystem::~NavigationSystem() = default;

// --- Mesh -------------------------------------------------------------------

bool NavigationSystem::BuildNavMesh(std::span<const NavTriangle> triangles, const NavMeshSettings& settings,
                                    std::string& error) {
    // Baked into a local, so a failed build leaves the current mesh and the agents' paths in
    // place.
    NavMesh mesh;
    if (!NavMeshBuilder::Build(triangles, settings, mesh, error)) return false;
    SetNavMesh(std::move(mesh));
    return true;
}

// Corridors hold polygon references of the old mesh, which mean nothing in the new one. Live
// agents are therefore placed again at their position, and those under way get a new path to the
// same destination. An invalid mesh counts as having none.
void NavigationSystem::SetNavMesh(NavMesh&& mesh) {
    mesh_ = std::make_unique<NavMesh>(std::move(mesh));
    if (!mesh_->IsValid()) {
        ClearNavMesh();
        return;
    }
    for (auto& slot : agents_) {
        AgentState& a = *slot;
        if (!a.alive) continue;
        Place(a, a.position);
        if (a.pursuing && a.onMesh) {
            if (!Replan(a)) ClearPath(a);
        } else {
            // pursuing is left as it is: an agent that found no place here can resume when another
            // mesh is set.
            a.corners.clear();
            a.remaining = 0.0f;
        }
    }
}

void NavigationSystem::ClearNavMesh() {
    // The mesh must go first, so that Place finds none and marks the agents as off the mesh. Their
    // destination and pursuing flag stay for the next SetNavMesh.
    mesh_.reset();
    for (auto& slot : agents_) {
        AgentState& a = *slot;
        if (!a.alive) continue;
        Place(a, a.position);
        a.velocity = a.desiredVelocity = glm::vec3(0.0f);
        a.corners.clear();
        a.remaining = 0.0f;
    }
}

// --- Agents -----------------------------------------------------------------

bool NavigationSystem::ValidateParams(const NavAgentParams& p, std::string& error) {
    const float values[] = {p.radius, p.height, p.speed, p.acceleration, p.angularSpeed, p.stoppingDistance};
    // NaN passes the sign checks below because its comparisons are false, so it has to be refused
    // here.
    for (float v : values) {
        if (!std::isfinite(v)) {
            error = "agent parameters contain a non-finite value";
            return false;
        }
    }
    if (p.radius < 0.0f || p.speed < 0.0f || p.acceleration < 0.0f || p.angularSpeed < 0.0f ||
        p.stoppingDistance < 0.0f) {
        error = "agent radius, speed, acceleration, angularSpeed and stoppingDistance must not be negative";
        return false;
    }
    if (p.height <= 0.0f) {
        error = "agent height must be positive";
        return false;
    }
    return true;
}

// Takes the most recently freed slot, or appends one. On bad input, when the slots are used up or
// when the corridor cannot be allocated, returns a default id and adds nothing. Without a mesh the
// agent is still added, but it stands still until it is placed on one.
NavAgentId NavigationSystem::AddAgent(const glm::vec3& position, const NavAgentParams& params) {
    std::string why;
    if (!IsFinite(position) || !ValidateParams(params, why)) return {};
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (agents_.size() >= kMaxAgents) return {};
        auto state = std::make_unique<AgentState>();
        // Allocated once per slot and before the slot is appended, so a failure leaves agents_
        // unchanged.
        if (!state->corridor.init(kCorridorCapacity)) return {};
        agents_.push_back(std::move(state));
        slot = static_cast<std::uint32_t>(agents_.size() - 1);
    }
    AgentState& a = *agents_[slot];
    a.alive = true;
    a.params = params;
    a.enabled = true;
    a.stopped = false;
    a.pursuing = false;
    a.pathStatus = NavPathStatus::Invalid;
    a.velocity = a.desiredVelocity = a.steer = a.planned = a.displacement = glm::vec3(0.0f);
    a.destination = position;
    a.yaw = 0.0f;
    a.remaining = 0.0f;
    a.corners.clear();
    a.neighbourCount = 0;
    Place(a, position);
    ++liveAgents_;
    return {slot, a.generation};
}

bool NavigationSystem::RemoveAgent(NavAgentId id) {
    AgentState* a = Find(id);
    if (!a) return false;
    a->alive = false;
    a->corners.clear();
    a->boundary.reset();
    // Makes existing ids for this slot stale, so they cannot reach its next owner. On wrap-around
    // 0 is skipped because Find rejects it.
    if (++a->generation == 0) a->generation = 1;
    freeSlots_.push_back(id.slot);
    --liveAgents_;
    return true;
}

NavigationSystem::AgentState* NavigationSystem::Find(NavAgentId id) {
    // The slot range is checked before indexing; the generation check then refuses ids of removed
    // agents.
    if (id.generation == 0 || id.slot >= agents_.size()) return nullptr;
    AgentState* a = agents_[id.slot].get();
    return a->alive && a->generation == id.generation ? a : nullptr;
}

const NavigationSystem::AgentState* NavigationSystem::Find(NavAgentId id) const {
    // Casting const away is harmless because the other overload just looks the agent up.
    return const_cast<NavigationSystem*>(this)->Find(id);
}

bool NavigationSystem::IsValid(NavAgentId id) const { return Find(id) != nullptr; }

// Ties an agent to the mesh near position and returns true when a polygon lay within the query
// extents. Otherwise it takes the closest polygon anywhere, and if there is none leaves the agent
// off the mesh at the given position. Path state is not updated here, so the caller must follow up
// with Replan, ClearPath, RefreshCorners or its own clearing.
bool NavigationSystem::Place(AgentState& a, const glm::vec3& position) {
    // The cached wall segments belong to the old location, perhaps even to another mesh.
    a.boundary.reset();
    glm::vec3 point;
    NavPolyRef ref = 0;
    bool near = false;
    if (mesh_ && mesh_->IsValid()) {
        ref = mesh_->FindNearestPoly(position, mesh_->queryExtents(), point);
        near = ref != 0;
        if (!near) ref = mesh_->FindNearestPolyAnywhere(position, point);
    }
    if (ref == 0) {
        a.position = position;
        a.onMesh = false;
        a.placedOffMesh = false;
        a.corridor.reset(0, glm::value_ptr(position));
        return false;
    }
    a.position = point;
    a.onMesh = true;
    a.placedOffMesh = !near;
    a.corridor.reset(ref, glm::value_ptr(point));
    a.farValid = false;
    return near;
}

// Plans from the corridor's first polygon to destination. A failed search returns before the agent
// is changed, so its earlier path stays in use. When the agent already stands at the end,
// RefreshCorners clears the path at once and the result is still true.
bool NavigationSystem::Replan(AgentState& a) {
    if (!mesh_ || !a.onMesh) return false;
    glm::vec3 end;
    const NavPathStatus status =
        mesh_->FindPolyPath(a.corridor.getFirstPoly(), a.position, a.destination, polyScratch_, end);
    if (status == NavPathStatus::Invalid) return false;
    // end is the point the path really leads to. It can differ from the requested destination,
    // which is kept so that a later replan aims for it again.
    a.corridor.setCorridor(glm::value_ptr(end), polyScratch_.data(), static_cast<int>(polyScratch_.size()));
    a.farValid = false;
    a.pursuing = true;
    a.pathStatus = status;
    RefreshCorners(a);
    return true;
}

// Shrinks the corridor to the polygon under the agent, which it needs for further movement.
// pathStatus is left alone, so it still tells how the last path turned out.
void NavigationSystem::ClearPath(AgentState& a) {
    a.pursuing = false;
    a.corners.clear();
    a.remaining = 0.0f;
    a.corridor.reset(a.corridor.getFirstPoly(), glm::value_ptr(a.position));
}

// Recomputes the steering corners and the remaining distance, then handles arrival. Must run after
// a change of position or corridor, since steering reads its results. A positive dt marks a call
// from within a step, where a slow agent may keep its velocity for one more step.
void NavigationSystem::RefreshCorners(AgentState& a, float dt) {
    a.corners.clear();
    a.cornersReachEnd = true;
    a.remaining = 0.0f;
    if (!a.pursuing || !a.onMesh || !mesh_) {
        a.farValid = false;
        return;
    }

    dtNavMeshQuery* query = mesh_->detourQuery();
    const dtQueryFilter* filter = mesh_->detourFilter();
    auto pull = [&](int maxCorners) {
        // Both pulls share these buffers, so the steering corners are copied into the agent before
        // the second pull overwrites them. A corner takes three floats.
        cornerScratch_.resize(static_cast<size_t>(maxCorners) * 3);
        cornerFlagScratch_.resize(static_cast<size_t>(maxCorners));
        cornerPolyScratch_.resize(static_cast<size_t>(maxCorners));
        return a.corridor.findCorners(cornerScratch_.data(), cornerFlagScratch_.data(), cornerPolyScratch_.data(),
                                      maxCorners, query, filter);
    };
    auto corner = [&](int i) { return glm::make_vec3(&cornerScratch_[static_cast<size_t>(i) * 3]); };

    // Detour counts the start point against the limit before dropping it.
    const int count = pull(kSteerCorners + 1);
    glm::vec3 previous = a.position;
    for (int i = 0; i < count; ++i) {
        a.corners.push_back(corner(i));
        a.remaining += glm::distance(previous, a.corners.back());
        previous = a.corners.back();
    }
    // Detour flags the corner that is the end of the path. Without that flag the list was cut off
    // by the limit, and the distance beyond it has to come from the cached full path.
    a.cornersReachEnd = count == 0 || (cornerFlagScratch_[static_cast<size_t>(count - 1)] & DT_STRAIGHTPATH_END);
    if (!a.cornersReachEnd) {
        // Find the last steering corner in the cached full path, pulling it again
        // when the corridor has changed under it.
        const glm::vec3 last = a.corners.back();
        // The tolerance absorbs rounding between two separate pulls of the same path.
        auto matches = [&](size_t k) { return glm::all(glm::lessThanEqual(glm::abs(a.farCorners[k] - last), glm::vec3(1e-4f))); };
        bool found = false;
        if (a.farValid) {
            // The agent advances along the path, so the search starts at the last match and does
            // not go back to corners already passed.
            for (size_t k = a.farIndex; k < a.farCorners.size() && !found; ++k) {
                if (matches(k)) {
                    a.farIndex = k;
                    found = true;
                }
            }
        }
        if (!found) {
            // A path of n polygons crosses n - 1 portals, and each can add one corner. With the
            // start and the end this makes at most n + 1.
            const int full = pull(a.corridor.getPathCount() + 2);
            a.farCorners.clear();
            for (int i = 0; i < full; ++i) a.farCorners.push_back(corner(i));
            a.farLengths.assign(a.farCorners.size(), 0.0f);
            // Sums from the end backwards. The descending loop also copes with an empty list,
            // where k-- > 1 is false at once.
            for (size_t k = a.farCorners.size(); k-- > 1;)
                a.farLengths[k - 1] = a.farLengths[k] + glm::distance(a.farCorners[k - 1], a.farCorners[k]);
            a.farValid = true;
            // Both pulls start at the same position, so the last steering corner is expected at
            // the same index of the full path.
            a.farIndex = static_cast<size_t>(count - 1);
            found = a.farIndex < a.farCorners.size() && matches(a.farIndex);
        }
        if (found) {
            a.remaining += a.farLengths[a.farIndex];
        } else {
            // Cannot happen with a consistent corridor; fall back to the straight line.
            a.farValid = false;
            a.remaining += glm::distance(last, glm::make_vec3(a.corridor.getTarget()));
        }
    }

    // Arrival: within stopping distance the agent halts and holds; at the very end
    // of the path the path is done. A braking agent arrives slower than one step of
    // deceleration and is brought to rest by the next step without moving further;
    // anything faster (no auto-braking, or outside a step) stops on the spot.
    if (a.remaining <= std::max(a.params.stoppingDistance, kArriveEpsilon)) {
        a.desiredVelocity = glm::vec3(0.0f);
        if (!(dt > 0.0f && glm::length(a.velocity) <= a.params.acceleration * dt)) a.velocity = glm::vec3(0.0f);
        // Within stoppingDistance but short of the end, the agent goes on pursuing: if it is
        // pushed out of that distance, it walks back. At the end itself the path is dropped.
        if (a.remaining <= kArriveEpsilon) ClearPath(a);
    }
}

bool NavigationSystem::SetParams(NavAgentId id, const NavAgentParams& params) {
    AgentState* a = Find(id);
    std::string why;
    if (!a || !ValidateParams(params, why)) return false;
    // Takes effect from the next step; the path and the current velocity are not recomputed.
    a->params = params;
    return true;
}

NavAgentParams NavigationSystem::GetParams(NavAgentId id) const {
    const AgentState* a = Find(id);
    return a ? a->params : NavAgentParams{};
}

bool NavigationSystem::SetEnabled(NavAgentId id, bool enabled) {
    AgentState* a = Find(id);
    if (!a) return false;
    // Returning early keeps a redundant call from stopping a walking agent.
    if (a->enabled == enabled) return true;
    // A disabled agent keeps its place and path, but Step leaves it out, so other agents neither
    // avoid it nor collide with it.
    a->enabled = enabled;
    a->velocity = a->desiredVelocity = glm::vec3(0.0f);
    if (enabled) RefreshCorners(*a);
    return true;
}

bool NavigationSystem::IsEnabled(NavAgentId id) const {
    const AgentState* a = Find(id);
    return a && a->enabled;
}

bool NavigationSystem::SetDestination(NavAgentId id, const glm::vec3& destination) {
    AgentState* a = Find(id);
    if (!a || !a->enabled || !a->onMesh || !mesh_ || !IsFinite(destination)) return false;
    const glm::vec3 previous = a->destination;
    // Replan reads the destination from the agent, so it is set first and put back if no path is
    // found. A partial path counts as success; GetPathStatus tells the difference.
    a->destination = destination;
    if (!Replan(*a)) {
        a->destination = previous;
        return false;
    }
    return true;
}

bool NavigationSystem::ResetPath(NavAgentId id) {
    AgentState* a = Find(id);
    if (!a) return false;
    // Velocity is left as it is, so a moving agent slows down within its acceleration over the
    // next steps.
    ClearPath(*a);
    a->pathStatus = NavPathStatus::Invalid;
    return true;
}

bool NavigationSystem::SetStopped(NavAgentId id, bool stopped) {
    AgentState* a = Find(id);
    if (!a) return false;
    // The path is kept, so clearing the flag lets the agent continue to the same destination.
    a->stopped = stopped;
    if (stopped) a->velocity = a->desiredVelocity = glm::vec3(0.0f);
    return true;
}

bool NavigationSystem::IsStopped(NavAgentId id) const {
    const AgentState* a = Find(id);
    return a && a->stopped;
}

// Moves the agent at once and plans again if it was under way. False does not mean that nothing
// happened: for a valid id and a finite position, the agent has still been placed on the closest
// polygon or off the mesh.
bool NavigationSystem::Warp(NavAgentId id, const glm::vec3& position) {
    AgentState* a = Find(id);
    if (!a || !IsFinite(position)) return false;
    a->velocity = a->desiredVelocity = glm::vec3(0.0f);
    const bool near = Place(*a, position);
    if (a->pursuing && a->onMesh) {
        if (!Replan(*a)) ClearPath(*a);
    } else {
        RefreshCorners(*a);
    }
    return near;
}

bool NavigationSystem::Move(NavAgentId id, const glm::vec3& offset) {
    AgentState* a = Find(id);
    if (!a || !a->onMesh || !mesh_ || !IsFinite(offset)) return false;
    const glm::vec3 target = a->position + offset;
    if (!mesh_->InReach(target)) return false;
    // Slides along the surface, so walls can stop the agent short of target. The result is read
    // back from the corridor and takes its height from there.
    if (!a->corridor.movePosition(glm::value_ptr(target), mesh_->detourQuery(), mesh_->detourFilter())) return false;
    a->position = glm::make_vec3(a->corridor.getPos());
    RefreshCorners(*a);
    return true;
}

bool NavigationSystem::SetVelocity(NavAgentId id, const glm::vec3& velocity) {
    AgentState* a = Find(id);
    if (!a || !IsFinite(velocity)) return false;
    // Taken without a speed limit. The next step steers it towards the planned velocity and clamps
    // it to the agent's speed.
    a->velocity = Flat(velocity);
    return true;
}

bool NavigationSystem::SetRotation(NavAgentId id, const glm::quat& rotation) {
    AgentState* a = Find(id);
    if (!a || !std::isfinite(rotation.w) || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
        !std::isfinite(rotation.z))
        return false;
    const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    // Seen from above, a forward vector pointing straight up or down has no heading, so the old
    // yaw is kept.
    if (std::hypot(forward.x, forward.z) < 1e-6f) return false;
    // x comes first because yaw 0 faces +z: a quarter turn about +y sends forward to +x and gives
    // pi/2.
    a->yaw = std::atan2(forward.x, forward.z);
    return true;
}

NavPathStatus NavigationSystem::CalculatePath(NavAgentId id, const glm::vec3& target,
                                              std::vector<glm::vec3>& corners) const {
    corners.clear();
    const AgentState* a = Find(id);
    if (!a || !a->onMesh || !mesh_) return NavPathStatus::Invalid;
    // Starts at the agent's position but leaves its own path untouched.
    return mesh_->FindPath(a->position, target, corners);
}

glm::vec3 NavigationSystem::GetPosition(NavAgentId id) const {
    const AgentState* a = Find(id);
    return a ? a->position : glm::vec3(0.0f);
}

glm::vec3 NavigationSystem::GetVelocity(NavAgentId id) const {
    const AgentState* a = Find(id);
    return a ? a->velocity : glm::vec3(0.0f);
}

glm::vec3 NavigationSystem::GetDesiredVelocity(NavAgentId id) const {
    const AgentState* a = Find(id);
    return a ? a->desiredVelocity : glm::vec3(0.0f);
}

glm::quat NavigationSystem::GetRotation(NavAgentId id) const {
    const AgentState* a = Find(id);
    return glm::angleAxis(a ? a->yaw : 0.0f, glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::vec3 NavigationSystem::GetDestination(NavAgentId id) const {
    const AgentState* a = Find(id);
    return a ? a->destination : glm::vec3(0.0f);
}

glm::vec3 NavigationSystem::GetSteeringTarget(NavAgentId id) const {
    const AgentState* a = Find(id);
    if (!a) return glm::vec3(0.0f);
    // Without corners there is nothing to steer to, so the agent's own position is returned.
    return a->corners.empty() ? a->position : a->corners.front();
}

float NavigationSystem::GetRemainingDistance(NavAgentId id) const {
    const AgentState* a = Find(id);
    return a && a->onMesh && a->pursuing ? a->remaining : 0.0f;
}

bool NavigationSystem::HasPath(NavAgentId id) const {
    const AgentState* a = Find(id);
    // Stays true while the agent holds within stoppingDistance, and turns false once it reaches
    // the very end.
    return a && a->onMesh && a->pursuing;
}

NavPathStatus NavigationSystem::GetPathStatus(NavAgentId id) const {
    const AgentState* a = Find(id);
    return a ? a->pathStatus : NavPathStatus::Invalid;
}

bool NavigationSystem::IsOnNavMesh(NavAgentId id) const {
    const AgentState* a = Find(id);
    return a && a->onMesh;
}

bool NavigationSystem::WasPlacedOffMesh(NavAgentId id) const {
    const AgentState* a = Find(id);
    return a && a->placedOffMesh;
}

std::vector<glm::vec3> NavigationSystem::GetPathCorners(NavAgentId id) const {
    std::vector<glm::vec3> out;
    if (!HasPath(id)) return out;
    const AgentState* a = Find(id);
    out.reserve(a->corners.size() + 1);
    // Joins the position, the steering corners and the rest of the cached path. corners.back() is
    // the entry at farIndex, so copying starts one later: with four steering corners and farIndex
    // 3, it goes on from entry 4.
    out.push_back(a->position);
    out.insert(out.end(), a->corners.begin(), a->corners.end());
    if (!a->cornersReachEnd && a->farValid)
        out.insert(out.end(), a->farCorners.begin() + static_cast<std::ptrdiff_t>(a->farIndex + 1), a->farCorners.end());
    return out;
}

// --- Simulation -------------------------------------------------------------

void NavigationSystem::Update(float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f || !mesh_) return;
    // A frame of 0.25 seconds becomes 3 steps of about 0.083, so long frames do not carry agents
    // far between corrections.
    const int steps = std::clamp(static_cast<int>(std::ceil(dt / kMaxStep)), 1, kMaxSubsteps);
    const float step = dt / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) Step(step);
}

// Advances active agents by one step. The phases are separate loops because later ones read what
// earlier ones wrote for other agents, so merging them would make results depend on slot order.
void NavigationSystem::Step(float dt) {
    std::vector<int>& active = activeScratch_;
    active.clear();
    for (size_t i = 0; i < agents_.size(); ++i) {
        const AgentState& a = *agents_[i];
        if (a.alive && a.enabled && a.onMesh) active.push_back(static_cast<int>(i));
    }
    if (active.empty()) return;
    dtNavMeshQuery* query = mesh_->detourQuery();
    const dtQueryFilter* filter = mesh_->detourFilter();

    // Shortcut the corridor where the corner after next is in plain sight, which
    // undoes detours left by avoidance and collisions.
    for (int i : active) {
        AgentState& a = *agents_[static_cast<size_t>(i)];
        if (!a.pursuing || a.corners.size() < 2) continue;
        // The call does not report whether it shortened anything, so polygon count and first
        // polygon are compared around it. On a change the cached full path is stale.
        const int before = a.corridor.getPathCount();
        const NavPolyRef first = a.corridor.getFirstPoly();
        a.corridor.optimizePathVisibility(glm::value_ptr(a.corners[1]), a.params.radius * kOptimizeRangeInRadii,
                                          query, filter);
        if (a.corridor.getPathCount() != before || a.corridor.getFirstPoly() != first) {
            a.farValid = false;
            RefreshCorners(a);
        }
    }

    FindNeighbours(active);
    // Has to finish for the whole list before avoidance, which reads the steer of its neighbours.
    for (int i : active) SteerAgent(*agents_[static_cast<size_t>(i)], dt);
    for (int i : active) AvoidAgents(i);

    for (int i : active) {
        AgentState& a = *agents_[static_cast<size_t>(i)];
        if (a.stopped) {
            a.velocity = glm::vec3(0.0f);
            continue;
        }
        // Limits the change of velocity, not just of speed, so turning costs acceleration too: at
        // 8 m/s^2 and a step of 0.1 it can change by 0.8 m/s.
        const glm::vec3 change = ClampLength(a.planned - a.velocity, a.params.acceleration * dt);
        a.velocity = ClampLength(Flat(a.velocity + change), a.params.speed);

        glm::vec3 move = a.velocity * dt;
        // Do not run past the end of the path within one step.
        if (a.pursuing && a.cornersReachEnd && a.corners.size() == 1)
            move = ClampLength(move, Distance2D(a.position, a.corners.front()));
        if (glm::dot(move, move) > 0.0f) {
            const glm::vec3 target = a.position + move;
            // The corridor follows the surface and stops at walls, so the agent may end short of
            // target. If the query fails, the agent stays where it is.
            if (a.corridor.movePosition(glm::value_ptr(target), query, filter))
                a.position = glm::make_vec3(a.corridor.getPos());
        }
    }

    ResolveCollisions(active);

    for (int i : active) {
        AgentState& a = *agents_[static_cast<size_t>(i)];
        const glm::vec3 v = Flat(a.velocity);
        // At very low speed the direction is mostly noise and would make the agent twitch.
        if (glm::length(v) > kTurnMinSpeed) {
            const float turn = WrapAngle(std::atan2(v.x, v.z) - a.yaw);
            // At 120 degrees per second and a step of 0.1 the agent turns by at most 12 degrees.
            const float maxTurn = glm::radians(a.params.angularSpeed) * dt;
            a.yaw = WrapAngle(a.yaw + std::clamp(turn, -maxTurn, maxTurn));
        }
        RefreshCorners(a, dt);
    }
}

void NavigationSystem::FindNeighbours(const std::vector<int>& active) {
    // Agents are sorted into square cells as wide as the longest neighbour range, so
    // the 3 x 3 cells around an agent hold everyone in its range.
    float maxRadius = 0.0f;
    for (int i : active) maxRadius = std::max(maxRadius, agents_[static_cast<size_t>(i)]->params.radius);
    // The lower limit keeps cellOf from dividing by zero when the active agents all have radius 0.
    const float cellSize = std::max(maxRadius * kNeighbourRangeInRadii, 0.5f);
    const auto cellOf = [cellSize](float v) {
        // Clamped before the cast, which is undefined outside the integer range. The limits also
        // leave room for the - 1 and + 1 of the cell search.
        return static_cast<std::int32_t>(std::clamp(std::floor(v / cellSize), -1e9f, 1e9f));
    };
    const auto key = [](std::int32_t x, std::int32_t z) {
        // x fills the upper half and z the lower. z goes through an unsigned type because the sign
        // bits of a negative z would otherwise overwrite x.
        return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::uint32_t>(z);
    };
    std::vector<Cell>& cells = cellScratch_;
    cells.clear();
    for (int i : active) {
        AgentState& a = *agents_[static_cast<size_t>(i)];
        a.neighbourCount = 0;
        cells.push_back({key(cellOf(a.position.x), cellOf(a.position.z)), i});
    }
    // Brings agents of the same cell together, so the lower_bound below finds the start of a cell
    // and the loop reads on until the key changes.
    std::sort(cells.begin(), cells.end(),
              [](const Cell& x, const Cell& y) { return x.key < y.key || (x.key == y.key && x.slot < y.slot); });

    struct Candidate {
        float distanceSq;
        int slot;
    };
    for (int i : active) {
        AgentState& a = *agents_[static_cast<size_t>(i)];
        const float range = a.params.radius * kNeighbourRangeInRadii;
        Candidate best[kMaxNeighbours];
        int kept = 0;
        const std::int32_t cx = cellOf(a.position.x), cz = cellOf(a.position.z);
        for (std::int32_t x = cx - 1; x <= cx + 1; ++x) {
            for (std::int32_t z = cz - 1; z <= cz + 1; ++z) {
                const std::int64_t k = key(x, z);
                auto it = std::lower_bound(cells.begin(), cells.end(), k,
                                           [](const Cell& c, std::int64_t wanted) { return c.key < wanted; });
                for (; it != cells.end() && it->key == k; ++it) {
                    const int slot = it->slot;
                    if (slot == i) continue;
                    const AgentState& b = *agents_[static_cast<size_t>(slot)];
                    // Skips agents on another floor: two agents 1.8 m tall ignore each other from
                    // a height difference of 1.8 m.
                    if (std::abs(a.position.y - b.position.y) >= (a.params.height + b.params.height) * 0.5f) continue;
                    const glm::vec3 d = Flat(a.position - b.position);
                    const float distanceSq = glm::dot(d, d);
                    // The range depends on the agent's own radius, so a large agent may list a
                    // small one that does not list it.
                    if (distanceSq > range * range) continue;
                    // Keep the closest few, ties broken by slot so the result never depends on cell order.
                    const Candidate candidate{distanceSq, slot};
                    auto closer = [](const Candidate& p, const Candidate& q) {
                        return p.distanceSq < q.distanceSq || (p.distanceSq == q.distanceSq && p.slot < q.slot);
                    };
                    if (kept == kMaxNeighbours && !closer(candidate, best[kMaxNeighbours - 1])) continue;
                    // Insertion into a sorted array. While there is room, the search starts at the
                    // first free place; when the array is full, it starts at the last entry, which
                    // is overwritten and drops out as the farthest.
                    int at = std::min(kept, kMaxNeighbours - 1);
                    while (at > 0 && closer(candidate, best[at - 1])) {
                        best[at] = best[at - 1];
                        --at;
                    }
                    best[at] = candidate;
                    kept = std::min(kept + 1, kMaxNeighbours);
                }
            }
        }
        for (int k = 0; k < kept; ++k) a.neighbours[k] = best[k].slot;
        a.neighbourCount = kept;
    }
}

// Sets the velocity that leads to the next corner. Agents that are stopped, idle or arrived get
// zero; Step halts a stopped agent at once and lets the others slow down within their
// acceleration.
void NavigationSystem::SteerAgent(AgentState& a, float dt) {
    a.steer = a.planned = glm::vec3(0.0f);
    if (a.stopped) {
        a.desiredVelocity = glm::vec3(0.0f);
        return;
    }
    const float arriveDistance = std::max(a.params.stoppingDistance, kArriveEpsilon);
    const bool arrived = a.remaining <= arriveDistance;
    if (a.pursuing && !a.corners.empty() && !arrived) {
        const glm::vec3 toCorner = Flat(a.corners.front() - a.position);
        const float distance = glm::length(toCorner);
        if (distance > 1e-6f) {
            float speed = a.params.speed;
            // Brake so that it comes to rest where the stopping distance begins.
            if (a.params.autoBraking) {
                // Measured along the whole path and not to the next corner, so the agent does not
                // slow down at corners in between.
                const float braking = std::max(a.remaining - arriveDistance, 0.0f);
                speed = std::min(speed, BrakingSpeed(braking, a.params.acceleration, dt));
            }
            // Dividing by distance normalises toCorner, so the result has length speed.
            a.steer = toCorner * (speed / distance);
        }
    }
    a.planned = a.steer;
    a.desiredVelocity = a.steer;
}

// Replaces the path velocity by one that avoids neighbours and walls. Agents that do not want to
// move keep their zero velocity and are merely pushed by ResolveCollisions.
void NavigationSystem::AvoidAgents(int index) {
    AgentState& a = *agents_[static_cast<size_t>(index)];
    if (!avoidance_ || !a.Movable() || a.neighbourCount == 0 || glm::dot(a.steer, a.steer) <= 0.0f) return;
    dtNavMeshQuery* query = mesh_->detourQuery();
    const dtQueryFilter* filter = mesh_->detourFilter();

    // The query is shared, so circles and segments of the previous agent have to be cleared.
    avoidance_->reset();
    for (int k = 0; k < a.neighbourCount; ++k) {
        const AgentState& b = *agents_[static_cast<size_t>(a.neighbours[k])];
        avoidance_->addCircle(glm::value_ptr(b.position), b.params.radius, glm::value_ptr(b.velocity),
                              glm::value_ptr(b.steer));
    }
    // Nearby walls keep the chosen velocity from sliding the agent into them.
    const float range = a.params.radius * kNeighbourRangeInRadii;
    const float* center = a.boundary.getCenter();
    const float dx = center[0] - a.position.x, dz = center[2] - a.position.z;
    // Wall segments are collected again after the agent has moved more than a quarter of the
    // range, 0.0625 being 0.25 squared: 1.2 m for a range of 4.8. The negated comparison is also
    // true for a centre that gives infinity or NaN, as after a reset.
    if (!(dx * dx + dz * dz <= range * range * 0.0625f) || !a.boundary.isValid(query, filter))
        a.boundary.update(a.corridor.getFirstPoly(), glm::value_ptr(a.position), range, query, filter);
    for (int s = 0; s < a.boundary.getSegmentCount(); ++s) {
        const float* segment = a.boundary.getSegment(s);
        // Leaves out wall segments that the agent is behind; they would block directions that are
        // open to it.
        if (dtTriArea2D(glm::value_ptr(a.position), segment, segment + 3) < 0.0f) continue;
        avoidance_->addSegment(segment, segment + 3);
    }

    const dtObstacleAvoidanceParams params = AvoidanceParams();
    float chosen[3] = {0.0f, 0.0f, 0.0f};
    avoidance_->sampleVelocityAdaptive(glm::value_ptr(a.position), a.params.radius, a.params.speed,
                                       glm::value_ptr(a.velocity), glm::value_ptr(a.steer), chosen, &params);
    a.planned = Flat(glm::make_vec3(chosen));
    a.desiredVelocity = a.planned;
}

// Pushes overlapping agents apart in several passes, then brings them back onto the mesh. It uses
// the neighbour lists from the start of the step. Displacements are computed for the whole list
// before they are applied, so within a pass no agent sees a half-updated neighbour.
void NavigationSystem::ResolveCollisions(const std::vector<int>& active) {
    for (int iteration = 0; iteration < kCollisionIterations; ++iteration) {
        for (int i : active) {
            AgentState& a = *agents_[static_cast<size_t>(i)];
            a.displacement = glm::vec3(0.0f);
            if (!a.Movable()) continue;
            float weight = 0.0f;
            for (int k = 0; k < a.neighbourCount; ++k) {
                const int j = a.neighbours[k];
                const AgentState& b = *agents_[static_cast<size_t>(j)];
                glm::vec3 diff = Flat(a.position - b.position);
                const float reach = a.params.radius + b.params.radius;
                const float distanceSq = glm::dot(diff, diff);
                if (distanceSq > reach * reach) continue;
                const float distance = std::sqrt(distanceSq);
                float push;
                if (distance < 1e-4f) {
                    // Exactly on top of each other: split sideways, each agent its own way.
                    glm::vec3 side = Flat(a.steer);
                    side = glm::length(side) > 1e-6f ? glm::normalize(side) : glm::vec3(1.0f, 0.0f, 0.0f);
                    // Comparing slots gives the two agents opposite signs, so with the same side
                    // vector they part instead of moving together. diff has length 1 here, so push
                    // moves them by 1 cm.
                    diff = i > j ? glm::vec3(-side.z, 0.0f, side.x) : glm::vec3(side.z, 0.0f, -side.x);
                    push = 0.01f;
                } else {
                    // Split the overlap when both can move, else take all of it.
                    const float share = b.Movable() ? 0.5f : 1.0f;
                    // Two agents of radius 0.4 at distance 0.6 overlap by 0.2. Each moves 0.2 *
                    // 0.5 * 0.7 = 0.07, which leaves them 0.74 apart. Dividing by distance
                    // normalises diff.
                    push = (reach - distance) * share * kCollisionResolveFactor / distance;
                }
                a.displacement += diff * push;
                weight += 1.0f;
            }
            // The average of the pushes, so an agent squeezed by several neighbours is not thrown
            // out by their sum.
            if (weight > 0.0f) a.displacement /= weight;
        }
        for (int i : active) {
            AgentState& a = *agents_[static_cast<size_t>(i)];
            a.position += a.displacement;
        }
    }

    dtNavMeshQuery* query = mesh_->detourQuery();
    const dtQueryFilter* filter = mesh_->detourFilter();
    for (int i : active) {
        AgentState& a = *agents_[static_cast<size_t>(i)];
        // The corridor has not followed the pushes, so it still holds the last position on the
        // mesh. That is the fallback if the move fails, and an equal position means there is
        // nothing to do.
        const glm::vec3 settled = glm::make_vec3(a.corridor.getPos());
        if (a.position == settled) continue;
        // Pushes can leave the mesh; move along the surface so walls clamp them.
        if (a.corridor.movePosition(glm::value_ptr(a.position), query, filter))
            a.position = glm::make_vec3(a.corridor.getPos());
        else
            a.position = settled;
    }
}

} // namespace engine
