#include "engine/navigation/NavMesh.h"
#include "engine/core/Finite.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

#include <glm/gtc/type_ptr.hpp>

namespace engine {

static_assert(std::is_same_v<dtPolyRef, NavPolyRef>, "NavPolyRef must match Detour's dtPolyRef");

namespace {

constexpr int kMaxSearchNodes = 8192;
constexpr int kMaxRaycastPolys = 512;
constexpr int kStraightenLookahead = 8;

float Distance2D(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(b.x - a.x, b.z - a.z);
}

} // namespace

void NavMesh::MeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
void NavMesh::QueryDeleter::operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;
NavMesh::NavMesh(NavMesh&&) noexcept = default;
NavMesh& NavMesh::operator=(NavMesh&&) noexcept = default;

bool NavMesh::Adopt(dtNavMesh* mesh, const NavMeshSettings& settings, const glm::vec3& boundsMin,
                    const glm::vec3& boundsMax, int tileCount, int polygonCount) {
    std::unique_ptr<dtNavMesh, MeshDeleter> ownedMesh(mesh);
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh, kMaxSearchNodes))) return false;
    auto filter = std::make_unique<dtQueryFilter>();
    filter->setIncludeFlags(0xffff);
    filter->setExcludeFlags(0);

    // Release the query before the mesh it points into.
    query_.reset();
    mesh_ = std::move(ownedMesh);
    query_ = std::move(query);
    filter_ = std::move(filter);
    settings_ = settings;
    boundsMin_ = boundsMin;
    boundsMax_ = boundsMax;
    tileCount_ = tileCount;
    polygonCount_ = polygonCount;
    // Endpoints are searched a little beyond the radius the walls were pushed back
    // by, and about one agent height up and down.
    queryExtents_ = glm::vec3(std::max(1.0f, settings.agentRadius * 2.5f), std::max(2.0f, settings.agentHeight),
                              std::max(1.0f, settings.agentRadius * 2.5f));
    return true;
}

void NavMesh::SetQueryExtents(const glm::vec3& halfExtents) {
    if (!IsFinite(halfExtents)) return;
    queryExtents_ = glm::max(glm::abs(halfExtents), glm::vec3(0.01f));
}

bool NavMesh::InReach(const glm::vec3& position) const {
    if (!IsValid() || !IsFinite(position)) return false;
    const glm::vec3 margin(kMaxReach);
    return glm::all(glm::greaterThanEqual(position, boundsMin_ - margin)) &&
           glm::all(glm::lessThanEqual(position, boundsMax_ + margin));
}

bool NavMesh::MayOverlap(const glm::vec3& position, const glm::vec3& halfExtents) const {
    // Detour turns query boxes into tile coordinates with int casts, so absurd
    // positions are rejected here before they get that far.
    const glm::vec3 margin = halfExtents + glm::vec3(1.0f);
    return glm::all(glm::greaterThanEqual(position, boundsMin_ - margin)) &&
           glm::all(glm::lessThanEqual(position, boundsMax_ + margin));
}

NavPolyRef NavMesh::FindNearestPoly(const glm::vec3& position, const glm::vec3& halfExtents,
                                    glm::vec3& nearest) const {
    if (!InReach(position) || !IsFinite(halfExtents)) return 0;
    // A box larger than the reach finds nothing more; capping it keeps Detour's tile
    // coordinates (int casts of the box corners) in range.
    const glm::vec3 extents = glm::min(glm::abs(halfExtents), boundsMax_ - boundsMin_ + glm::vec3(2.0f * kMaxReach));
    if (!MayOverlap(position, extents)) return 0;
    dtPolyRef ref = 0;
    float point[3];
    if (dtStatusFailed(query_->findNearestPoly(glm::value_ptr(position), glm::value_ptr(extents), filter_.get(),
                                               &ref, point)) ||
        ref == 0)
        return 0;
    nearest = glm::make_vec3(point);
    return ref;
}

NavPolyRef NavMesh::FindNearestPolyAnywhere(const glm::vec3& position, glm::vec3& nearest) const {
    if (!InReach(position)) return 0;

    // Growing boxes first: a polygon found no farther than the box half size is the
    // nearest of all, since anything outside the box is farther than that.
    const float diagonal = glm::length(boundsMax_ - boundsMin_) + 1.0f;
    const float gap = glm::length(glm::max(glm::max(boundsMin_ - position, position - boundsMax_), glm::vec3(0.0f)));
    if (gap < diagonal) {
        const float start = std::max({queryExtents_.x, queryExtents_.y, queryExtents_.z, gap + 1.0f});
        for (float half = start;; half *= 4.0f) {
            glm::vec3 point;
            const NavPolyRef ref = FindNearestPoly(position, glm::vec3(half), point);
            if (ref != 0 && glm::distance(point, position) <= half) {
                nearest = point;
                return ref;
            }
            if (half > gap + diagonal) break;
        }
    }

    // Far away (or the boxes came back empty): check every polygon.
    const dtNavMesh& mesh = *mesh_;
    dtPolyRef best = 0;
    float bestDistance = FLT_MAX;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        const dtPolyRef base = mesh.getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly* poly = &tile->polys[i];
            if (poly->getType() != DT_POLYTYPE_GROUND) continue;
            const dtPolyRef ref = base | static_cast<dtPolyRef>(i);
            // dtQueryFilter::passFilter is not exported by the library; same test by hand.
            if (!(poly->flags & filter_->getIncludeFlags()) || (poly->flags & filter_->getExcludeFlags())) continue;
            float point[3];
            if (dtStatusFailed(query_->closestPointOnPoly(ref, glm::value_ptr(position), point, nullptr))) continue;
            const float d = glm::distance(position, glm::make_vec3(point));
            if (d < bestDistance) {
                bestDistance = d;
                best = ref;
                nearest = glm::make_vec3(point);
            }
        }
    }
    return best;
}

bool NavMesh::SamplePosition(const glm::vec3& position, float maxDistance, glm::vec3& result) const {
    if (!std::isfinite(maxDistance) || maxDistance < 0.0f) return false;
    glm::vec3 nearest;
    if (!FindNearestPoly(position, glm::vec3(maxDistance), nearest)) return false;
    if (glm::distance(nearest, position) > maxDistance) return false;
    result = nearest;
    return true;
}

NavPathStatus NavMesh::FindPolyPath(NavPolyRef startRef, const glm::vec3& startPos, const glm::vec3& target,
                                    std::vector<NavPolyRef>& polys, glm::vec3& end) const {
    polys.clear();
    if (!IsValid() || startRef == 0 || !IsFinite(startPos) || !IsFinite(target)) return NavPathStatus::Invalid;
    if (!mesh_->isValidPolyRef(startRef)) return NavPathStatus::Invalid;

    // A destination beyond the search box still gets a path: towards the closest
    // point of the mesh, reported as partial.
    glm::vec3 endPoint;
    bool destinationOnMesh = true;
    NavPolyRef endRef = FindNearestPoly(target, queryExtents_, endPoint);
    if (endRef == 0) {
        destinationOnMesh = false;
        endRef = FindNearestPolyAnywhere(target, endPoint);
        if (endRef == 0) return NavPathStatus::Invalid;
    }

    // Room for a straightened corridor too: Straighten swaps its buffer with this one.
    polys.reserve(static_cast<size_t>(kMaxPathPolys + kMaxRaycastPolys));
    polys.resize(kMaxPathPolys);
    int count = 0;
    const dtStatus status = query_->findPath(startRef, endRef, glm::value_ptr(startPos), glm::value_ptr(endPoint),
                                             filter_.get(), polys.data(), &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count <= 0) {
        polys.clear();
        return NavPathStatus::Invalid;
    }
    polys.resize(static_cast<size_t>(count));

    const bool reachesEnd = polys.back() == endRef;
    if (!reachesEnd) {
        float closest[3];
        if (dtStatusFailed(query_->closestPointOnPoly(polys.back(), glm::value_ptr(endPoint), closest, nullptr))) {
            polys.clear();
            return NavPathStatus::Invalid;
        }
        end = glm::make_vec3(closest);
    } else {
        end = endPoint;
    }
    Straighten(polys, startPos, end);
    return reachesEnd && destinationOnMesh ? NavPathStatus::Complete : NavPathStatus::Partial;
}

void NavMesh::Straighten(std::vector<NavPolyRef>& polys, const glm::vec3& start, const glm::vec3& end) const {
    // The search ranks polygons by edge midpoints, so its corridor can take a
    // detour (typically through a tile corner) that string pulling then shows as
    // an extra corner. Rebuild the corridor from surface raycasts that skip as
    // many corners as are in plain sight; keep the searched one if any ray fails.
    if (polys.size() < 2) return;
    const int maxCorners = static_cast<int>(polys.size()) + 2;
    std::vector<float>& corners = straightCorners_;
    corners.resize(static_cast<size_t>(maxCorners) * 3);
    int count = 0;
    if (dtStatusFailed(query_->findStraightPath(glm::value_ptr(start), glm::value_ptr(end), polys.data(),
                                                static_cast<int>(polys.size()), corners.data(), nullptr, nullptr,
                                                &count, maxCorners, 0)) ||
        count < 3)
        return;

    std::vector<NavPolyRef>& straight = straightPolys_;
    straight.clear();
    straight.reserve(static_cast<size_t>(kMaxPathPolys + kMaxRaycastPolys));
    dtPolyRef visited[kMaxRaycastPolys];
    dtPolyRef from = polys.front();
    for (int i = 0; i < count - 1;) {
        int reached = -1;
        int visitedCount = 0;
        for (int j = std::min(count - 1, i + kStraightenLookahead); j > i && reached < 0; --j) {
            float t = 0.0f;
            float normal[3];
            const dtStatus status = query_->raycast(from, &corners[static_cast<size_t>(i) * 3],
                                                    &corners[static_cast<size_t>(j) * 3], filter_.get(), &t, normal,
                                                    visited, &visitedCount, kMaxRaycastPolys);
            if (dtStatusSucceed(status) && !dtStatusDetail(status, DT_BUFFER_TOO_SMALL) && t == FLT_MAX &&
                visitedCount > 0)
                reached = j;
        }
        if (reached < 0) return;
        straight.insert(straight.end(), visited + (straight.empty() ? 0 : 1), visited + visitedCount);
        if (straight.size() > static_cast<size_t>(kMaxPathPolys)) return;
        from = visited[visitedCount - 1];
        i = reached;
    }
    if (straight.empty() || straight.back() != polys.back()) return;
    polys.swap(straight); // both buffers stay: the corridor's old one is the next scratch
}

NavPathStatus NavMesh::FindPath(const glm::vec3& start, const glm::vec3& end,
                                std::vector<glm::vec3>& corners) const {
    corners.clear();
    glm::vec3 startPoint;
    const NavPolyRef startRef = FindNearestPoly(start, queryExtents_, startPoint);
    if (startRef == 0) return NavPathStatus::Invalid;

    std::vector<NavPolyRef>& polys = pathPolys_;
    glm::vec3 endPoint;
    const NavPathStatus status = FindPolyPath(startRef, startPoint, end, polys, endPoint);
    if (status == NavPathStatus::Invalid) return status;

    // A straight path has at most one corner per portal plus both ends.
    const int maxCorners = static_cast<int>(polys.size()) + 2;
    std::vector<float>& points = pathCorners_;
    points.resize(static_cast<size_t>(maxCorners) * 3);
    int count = 0;
    if (dtStatusFailed(query_->findStraightPath(glm::value_ptr(startPoint), glm::value_ptr(endPoint), polys.data(),
                                                static_cast<int>(polys.size()), points.data(), nullptr, nullptr,
                                                &count, maxCorners, 0)) ||
        count <= 0)
        return NavPathStatus::Invalid;
    corners.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) corners.push_back(glm::make_vec3(&points[static_cast<size_t>(i) * 3]));
    return status;
}

bool NavMesh::Raycast(const glm::vec3& start, const glm::vec3& end, NavRaycastHit& hit) const {
    hit = NavRaycastHit{};
    hit.position = start;
    glm::vec3 from;
    const NavPolyRef startRef = FindNearestPoly(start, queryExtents_, from);
    // A ray that does not start on the mesh is blocked where it starts.
    if (startRef == 0 || !IsFinite(end)) return true;
    hit.position = from;
    // An end far beyond the mesh is brought back along the ray to the reach, which
    // the ray cannot get to without leaving the mesh first.
    glm::vec3 to = end;
    if (!InReach(to)) {
        const glm::vec3 d = to - from;
        float s = 1.0f;
        for (int k = 0; k < 3; ++k) {
            if (d[k] > 0.0f) s = std::min(s, (boundsMax_[k] + kMaxReach - from[k]) / d[k]);
            if (d[k] < 0.0f) s = std::min(s, (boundsMin_[k] - kMaxReach - from[k]) / d[k]);
        }
        to = from + d * std::max(s, 0.0f);
        if (!IsFinite(to)) return true;
    }

    float t = 0.0f;
    float normal[3] = {0.0f, 0.0f, 0.0f};
    dtPolyRef visited[kMaxRaycastPolys];
    int visitedCount = 0;
    if (dtStatusFailed(query_->raycast(startRef, glm::value_ptr(from), glm::value_ptr(to), filter_.get(), &t, normal,
                                       visited, &visitedCount, kMaxRaycastPolys)))
        return true;

    const bool blocked = t <= 1.0f;
    glm::vec3 point = blocked ? from + (to - from) * t : to;
    if (visitedCount > 0) {
        float height = 0.0f;
        if (dtStatusSucceed(query_->getPolyHeight(visited[visitedCount - 1], glm::value_ptr(point), &height)))
            point.y = height;
    }
    hit.position = point;
    hit.normal = blocked ? glm::make_vec3(normal) : glm::vec3(0.0f);
    hit.distance = Distance2D(from, point);
    return blocked;
}

void NavMesh::CollectTriangles(std::vector<NavTriangle>& out) const {
    if (!IsValid()) return;
    const dtNavMesh& mesh = *mesh_;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& poly = tile->polys[i];
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            const dtPolyDetail& detail = tile->detailMeshes[i];
            for (int j = 0; j < detail.triCount; ++j) {
                const unsigned char* tri = &tile->detailTris[(detail.triBase + static_cast<unsigned>(j)) * 4];
                glm::vec3 v[3];
                for (int k = 0; k < 3; ++k) {
                    const float* p = tri[k] < poly.vertCount
                                         ? &tile->verts[poly.verts[tri[k]] * 3]
                                         : &tile->detailVerts[(detail.vertBase + tri[k] - poly.vertCount) * 3];
                    v[k] = glm::make_vec3(p);
                }
                out.push_back({v[0], v[1], v[2]});
            }
        }
    }
}

} // namespace engine
