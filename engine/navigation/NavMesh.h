#pragma once
// A baked navigation mesh (tiled Detour mesh) and the queries the AI runs on it:
// nearest point, straight paths and walkability rays. Produced by NavMeshBuilder.
// Queries share one search buffer: use a mesh from one thread at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/navigation/NavGeometry.h"
#include "engine/navigation/NavMeshSettings.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {

// Detour polygon reference (32-bit in the build we link against).
using NavPolyRef = std::uint32_t;

enum class NavPathStatus {
    Complete, // reaches the destination
    Partial,  // ends at the reachable point closest to the destination
    Invalid,  // no path: no mesh, or the start is not on it
};

struct NavRaycastHit {
    glm::vec3 position{0.0f}; // where the ray stopped (the end point when nothing was hit)
    glm::vec3 normal{0.0f};   // horizontal normal of the edge that was hit
    float distance = 0.0f;    // horizontal distance travelled from the start
};

class NavMesh {
public:
    // Longest polygon corridor a path may have; longer searches come back partial.
    static constexpr int kMaxPathPolys = 1024;
    // Positions farther than this from the mesh's bounds are off it for good: they are
    // not snapped onto it, have no path and no nearest point. Detour computes in
    // floats with squared distances, so this also keeps its arithmetic finite.
    static constexpr float kMaxReach = 10000.0f;

    NavMesh();
    ~NavMesh();
    NavMesh(NavMesh&&) noexcept;
    NavMesh& operator=(NavMesh&&) noexcept;
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    bool IsValid() const { return mesh_ != nullptr; }
    const NavMeshSettings& settings() const { return settings_; }
    glm::vec3 boundsMin() const { return boundsMin_; }
    glm::vec3 boundsMax() const { return boundsMax_; }
    int tileCount() const { return tileCount_; }
    int polygonCount() const { return polygonCount_; }

    // Finite and within kMaxReach of the mesh's bounds (false without a mesh).
    bool InReach(const glm::vec3& position) const;

    // Half size of the box searched around path endpoints and agent positions.
    glm::vec3 queryExtents() const { return queryExtents_; }
    void SetQueryExtents(const glm::vec3& halfExtents);

    // Nearest point of the mesh no farther than maxDistance from position.
    bool SamplePosition(const glm::vec3& position, float maxDistance, glm::vec3& result) const;

    // String-pulled path from start to end: corners[0] is the start snapped onto the
    // mesh, the last corner is the destination (or, for a partial path, the reachable
    // point closest to it). corners is cleared when the status is Invalid.
    NavPathStatus FindPath(const glm::vec3& start, const glm::vec3& end,
                           std::vector<glm::vec3>& corners) const;

    // Walks a straight line over the mesh surface from start towards end. Returns
    // true when an edge of the mesh blocks it before end; hit holds where it stopped.
    bool Raycast(const glm::vec3& start, const glm::vec3& end, NavRaycastHit& hit) const;

    // The detail triangles of the whole mesh, for debug drawing.
    void CollectTriangles(std::vector<NavTriangle>& out) const;

    // Lower-level queries used by the agent simulation. Refs are 0 when nothing is found.
    NavPolyRef FindNearestPoly(const glm::vec3& position, const glm::vec3& halfExtents,
                               glm::vec3& nearest) const;
    // Nearest polygon anywhere on the mesh, for positions within kMaxReach of it.
    NavPolyRef FindNearestPolyAnywhere(const glm::vec3& position, glm::vec3& nearest) const;
    // Polygon corridor from startPos (inside startRef) towards target; end receives the
    // point the corridor leads to.
    NavPathStatus FindPolyPath(NavPolyRef startRef, const glm::vec3& startPos, const glm::vec3& target,
                               std::vector<NavPolyRef>& polys, glm::vec3& end) const;
    dtNavMeshQuery* detourQuery() const { return query_.get(); }
    const dtQueryFilter* detourFilter() const { return filter_.get(); }

private:
    friend class NavMeshBuilder;

    struct MeshDeleter {
        void operator()(dtNavMesh* mesh) const;
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* query) const;
    };

    // Takes ownership of a finished mesh; fails when the query cannot be set up.
    bool Adopt(dtNavMesh* mesh, const NavMeshSettings& settings, const glm::vec3& boundsMin,
               const glm::vec3& boundsMax, int tileCount, int polygonCount);
    bool MayOverlap(const glm::vec3& position, const glm::vec3& halfExtents) const;
    void Straighten(std::vector<NavPolyRef>& polys, const glm::vec3& start, const glm::vec3& end) const;

    std::unique_ptr<dtNavMesh, MeshDeleter> mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
    std::unique_ptr<dtQueryFilter> filter_;
    NavMeshSettings settings_;
    glm::vec3 boundsMin_{0.0f};
    glm::vec3 boundsMax_{0.0f};
    glm::vec3 queryExtents_{1.0f, 2.0f, 1.0f};
    int tileCount_ = 0;
    int polygonCount_ = 0;
    // Working buffers of the path queries, kept between them so planning allocates
    // nothing once they have grown (queries are not used from several threads: the
    // Detour query object is not either).
    mutable std::vector<float> straightCorners_;  // Straighten: the first string-pulled corners
    mutable std::vector<NavPolyRef> straightPolys_; // Straighten: the rebuilt corridor
    mutable std::vector<NavPolyRef> pathPolys_;     // FindPath: the corridor
    mutable std::vector<float> pathCorners_;        // FindPath: the corners as Detour writes them
};

} // namespace engine
