/*
 * Runs navigation for the scene: it keeps lists of live surfaces and agents, steps the agents
 * after Update and rebuilds the mesh when surfaces change. Surface changes only set dirty_, and
 * EndFrame turns any number of them into one Rebuild. Rebuild takes static geometry from physics,
 * replaces or drops the mesh, then lets each agent check its placement and plan a waiting
 * destination. The lists hold plain pointers, so components must leave them before they are
 * destroyed.
 */
#include "engine/navigation/components/NavigationWorld.h"

#include <DetourNavMeshQuery.h>

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/navigation/components/NavMeshAgent.h"
#include "engine/navigation/components/NavMeshSurface.h"
#include "engine/physics/components/PhysicsSystem.h"
#include "engine/time/Time.h"

namespace engine {

NavigationWorld& NavigationWorld::Current() { return Engine::Current().Service<NavigationWorld>(); }

void NavigationWorld::AddSurface(NavMeshSurface& surface) {
    // Adding a surface twice keeps one entry, and its place in the list matters: the front surface
    // supplies the bake settings.
    if (std::find(surfaces_.begin(), surfaces_.end(), &surface) == surfaces_.end()) surfaces_.push_back(&surface);
    dirty_ = true;
}

void NavigationWorld::RemoveSurface(NavMeshSurface& surface) {
    surfaces_.erase(std::remove(surfaces_.begin(), surfaces_.end(), &surface), surfaces_.end());
    dirty_ = true;
}

void NavigationWorld::AddAgent(NavMeshAgent& agent) {
    if (agent.liveIndex_ >= 0) return;
    agent.liveIndex_ = static_cast<int>(agents_.size());
    agents_.push_back(&agent);
}

void NavigationWorld::RemoveAgent(NavMeshAgent& agent) {
    if (agent.liveIndex_ < 0) return;
    const auto slot = static_cast<size_t>(agent.liveIndex_);
    // Fills the gap with the last agent instead of shifting the rest: removing A from [A, B, C]
    // gives [C, B], with C's index now 0. Agent order is therefore not kept.
    agents_[slot] = agents_.back();
    agents_[slot]->liveIndex_ = static_cast<int>(slot);
    agents_.pop_back();
    // Must come last: when the agent is itself the last entry, the lines above write its old slot
    // back into liveIndex_.
    agent.liveIndex_ = -1;
}

bool NavigationWorld::NearestReachablePoint(const glm::vec3& from, const glm::vec3& target, glm::vec3& out) {
    const NavMesh* mesh = navigation_.navMesh();
    if (!mesh || !mesh->IsValid() || !mesh->InReach(target)) return false;
    glm::vec3 start;
    // The search needs a polygon to start from, so the starting point is first snapped to the
    // mesh; 0 means none lies near it.
    const NavPolyRef startRef = mesh->FindNearestPoly(from, mesh->queryExtents(), start);
    if (startRef == 0) return false;
    // Every polygon connected to the start (up to the search budget), then the one
    // coming closest to the target.
    constexpr int kBudget = 4096;
    reachable_.resize(kBudget);
    int count = 0;
    const dtNavMeshQuery* query = mesh->detourQuery();
    // The huge radius lets the links between polygons, not distance, limit the search.
    query->findPolysAroundCircle(startRef, glm::value_ptr(start), 1e9f, mesh->detourFilter(), reachable_.data(),
                                 nullptr, nullptr, &count, kBudget);
    bool found = false;
    float best = 0.0f;
    for (int i = 0; i < count; ++i) {
        float closest[3];
        if (dtStatusFailed(query->closestPointOnPoly(reachable_[static_cast<size_t>(i)], glm::value_ptr(target), closest,
                                                     nullptr)))
            continue;
        const glm::vec3 p = glm::make_vec3(closest);
        const float d = glm::distance(p, target);
        // The found flag lets the first polygon set the best distance; on a tie the earlier one
        // stays. out is written only when a point is found.
        if (!found || d < best) {
            found = true;
            best = d;
            out = p;
        }
    }
    return found;
}

void NavigationWorld::AfterUpdate() {
    if (agents_.empty()) return;
    // Three separate passes: every agent takes over moves by hand before any steps, and objects
    // are written only after the whole step is done.
    for (size_t i = 0; i < agents_.size(); ++i) agents_[i]->PushTransform(navigation_);
    navigation_.Update(Time::deltaTime());
    for (size_t i = 0; i < agents_.size(); ++i) agents_[i]->PullTransform(navigation_);
}

void NavigationWorld::EndFrame() {
    if (dirty_) Rebuild();
}

bool NavigationWorld::Rebuild() {
    // Cleared first, so AfterBake finds no rebuild pending and a failed bake is not retried every
    // frame.
    dirty_ = false;
    bool ok = true;
    // Having no surface counts as success: the mesh is dropped, but bakes_ does not go up.
    if (surfaces_.empty()) {
        navigation_.ClearNavMesh();
        lastError_.clear();
    } else {
        const NavMeshSurface& surface = *surfaces_.front();
        PhysicsSystem& physics = PhysicsSystem::Current();
        physics.SyncTransforms();  // colliders moved by hand since the last step
        const std::vector<Triangle> geometry = physics.world().StaticGeometry(static_cast<uint32_t>(surface.layerMask));
        triangles_.clear();
        triangles_.reserve(geometry.size());
        for (const Triangle& t : geometry) triangles_.push_back(NavTriangle{t.a, t.b, t.c});
        std::string error;
        if (navigation_.BuildNavMesh(triangles_, surface.settings(), error)) {
            ++bakes_;
            lastError_.clear();
        } else {
            lastError_ = error;
            Debug::LogError("Navigation mesh of '" + surface.gameObject().name() + "' could not be baked: " + error);
            // Drops the previous mesh too, so agents do not keep walking on outdated geometry.
            navigation_.ClearNavMesh();
            ok = false;
        }
    }
    // The list may not change under us: AfterBake calls nothing that adds or removes agents.
    for (size_t i = 0; i < agents_.size(); ++i) agents_[i]->AfterBake(navigation_);
    return ok;
}

} // namespace engine
