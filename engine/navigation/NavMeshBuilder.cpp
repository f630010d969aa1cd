/*
 * Turns a triangle soup into a Detour navigation mesh made of square tiles. Build checks the
 * settings, classifies triangles by slope, lays a tile grid over their bounds and lists for each
 * tile the triangles that may touch it. Worker threads then take tile indices from an atomic
 * counter and run BakeTile, which reads the shared BakeJob and writes its own TileResult slot.
 * After the threads are joined, the calling thread collects errors and adds the packed tiles to
 * one dtNavMesh. The caller's mesh is assigned as the last step, so a failure at an earlier one
 * leaves it untouched.
 */
#include "engine/navigation/NavMeshBuilder.h"
#include "engine/core/Finite.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAlloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace engine {

namespace {

// Detour packs salt, tile and polygon indices into a 32-bit reference with 10
// bits of salt, leaving 22 for tile + polygon.
constexpr int kRefIndexBits = 22;
// At the limit of 16384 tiles, 22 - 14 = 8 bits remain for polygons, that is 256 per tile. Raising
// this limit halves that number with each extra bit.
constexpr int kMaxTileBits = 14;
// Detour packs polygons of at most six vertices, so a larger value would make dtCreateNavMeshData
// refuse the tile.
constexpr int kVertsPerPoly = 6;
// A Detour filter accepts a polygon when its flags share a bit with the filter's include flags, so
// polygons left at zero cannot be walked.
constexpr unsigned short kWalkFlag = 1;
constexpr int kMinTileCells = 16;
constexpr int kMaxTileCells = 2048;
constexpr float kSeamVertexSpacing = 4.0f; // metres between the vertices put along tile seams

// Recast context that keeps the first error Recast reports, for the build message.
class ErrorContext : public rcContext {
public:
    // The base constructor switches logging and timing on together; logging has to stay on for
    // doLog to be called.
    ErrorContext() : rcContext(true) { enableTimer(false); }
    const std::string& firstError() const { return firstError_; }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // Once firstError_ is filled, later errors are dropped, so the message names the earliest
        // failure in the tile. The length comes from Recast and is used instead of searching for a
        // terminator.
        if (category == RC_LOG_ERROR && firstError_.empty() && msg && len > 0)
            firstError_.assign(msg, static_cast<size_t>(len));
    }

private:
    std::string firstError_;
};

// Recast and Detour objects come from the libraries' own allocators, so each smart pointer needs
// the matching free function; plain delete would mix allocators.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
// The buffer from dtCreateNavMeshData is allocated by Detour. This frees it unless the navigation
// mesh has taken it over.
struct DetourDataDeleter {
    void operator()(unsigned char* p) const { dtFree(p); }
};
struct DetourMeshDeleter {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};

// Outcome of one tile, in one of three forms: error is set, data holds the packed tile, or both
// are empty because the tile has no walkable surface. The last form is not a failure.
struct TileResult {
    std::unique_ptr<unsigned char, DetourDataDeleter> data;
    int size = 0;
    int polygons = 0;
    std::string error;
};

// Everything the per-tile bake needs, shared read-only between worker threads.
struct BakeJob {
    rcConfig base{};
    // Lowest corner of the input bounds. Tile (tx, tz) starts at origin plus the tile index times
    // tileWorld on x and z.
    glm::vec3 origin{0.0f};
    // Tile edge in metres after rounding to whole cells: a tileSize of 32 with cells of 0.3 gives
    // 107 cells, so 32.1.
    float tileWorld = 0.0f;
    int tilesX = 0;
    int tilesZ = 0;
    int maxPolysPerTile = 0;
    NavMeshSettings settings;
    std::vector<float> verts;           // 9 floats per input triangle
    std::vector<unsigned char> areas;   // one per input triangle
    // Triangle indices per tile, stored at tz * tilesX + tx. A triangle near a seam is listed in
    // several tiles, because their borders overlap.
    std::vector<std::vector<int>> tileTriangles;
};

std::string Describe(const char* step, const ErrorContext& ctx, int tx, int tz) {
    std::string message = std::string(step) + " failed for tile (" + std::to_string(tx) + ", " + std::to_string(tz) + ")";
    if (!ctx.firstError().empty()) message += ": " + ctx.firstError();
    return message;
}

// Recast keeps a contour's run along the edge of its tile as one straight edge, and
// drops the vertices where two regions meet that edge, so a region touching a seam
// is bounded there by a single edge as long as the seam. Triangulated, it fans out
// into slivers reaching across the whole tile, and the path search, which costs a
// move between the middles of polygon edges, then sees every crossing of the seam
// tens of metres from where it happens: paths swing out through a tile corner and
// around the wrong side of obstacles. Vertices at fixed places along the seam (the
// same in both tiles, so the portals match) keep the polygons there compact.
bool SplitSeamEdges(rcContourSet& cset, int spacing) {
    // Rebuilt vertex list of the current contour, four ints per vertex: x, y, z and the neighbour
    // data with its flags.
    std::vector<int> out;
    for (int c = 0; c < cset.nconts; ++c) {
        rcContour& cont = cset.conts[c];
        out.clear();
        for (int i = 0; i < cont.nverts; ++i) {
            const int* a = &cont.verts[i * 4];
            // The modulo closes the outline, so the edge from the last vertex back to the first is
            // examined too.
            const int* b = &cont.verts[((i + 1) % cont.nverts) * 4];
            out.insert(out.end(), a, a + 4);
            int axis = -1; // the coordinate that runs along the seam
            // Contour coordinates have the tile border removed, so the seams lie at 0 and at width
            // or height. Both ends must be on the same seam line; an edge that merely touches it
            // with one end is kept whole.
            if (a[0] == b[0] && (a[0] == 0 || a[0] == cset.width)) axis = 2;
            else if (a[2] == b[2] && (a[2] == 0 || a[2] == cset.height)) axis = 0;
            if (axis < 0 || a[axis] == b[axis]) continue;
            // Multiples of spacing strictly between the ends, from a towards b (contour
            // coordinates are never negative).
            const int step = b[axis] > a[axis] ? spacing : -spacing;
            // With spacing 20, an edge from 5 to 50 gets vertices at 20 and 40. The reverse edge
            // from 50 to 5 starts at 49 / 20 * 20 = 40 and then gets 20. An end already on a
            // multiple is not duplicated: going down from 40 starts at 20.
            int k = step > 0 ? (a[axis] / spacing + 1) * spacing : (a[axis] - 1) / spacing * spacing;
            for (; step > 0 ? k < b[axis] : k > b[axis]; k += step) {
                // Carries the neighbour data of the edge it splits, but not the flag that
                // lets Recast remove a vertex.
                int v[4] = {a[0], 0, a[2], a[3] & ~RC_BORDER_VERTEX};
                v[axis] = k;
                // Height of the raw outline there; of the nearest layer when floors overlap.
                const float t = static_cast<float>(k - a[axis]) / static_cast<float>(b[axis] - a[axis]);
                const float guess = static_cast<float>(a[1]) + static_cast<float>(b[1] - a[1]) * t;
                // The interpolated height stands when the raw outline has no vertex at this x and
                // z.
                v[1] = static_cast<int>(std::lround(guess));
                float best = INFINITY;
                for (int r = 0; r < cont.nrverts; ++r) {
                    const int* raw = &cont.rverts[r * 4];
                    if (raw[0] != v[0] || raw[2] != v[2]) continue;
                    const float d = std::abs(static_cast<float>(raw[1]) - guess);
                    if (d < best) {
                        best = d;
                        v[1] = raw[1];
                    }
                }
                out.insert(out.end(), v, v + 4);
            }
        }
        const int count = static_cast<int>(out.size() / 4);
        // No vertex was inserted, so the contour keeps its array. This also covers a contour
        // without vertices.
        if (count == cont.nverts) continue;
        // The contour set later releases this array with rcFree, so it must come from rcAlloc. If
        // the allocation fails, the contour still holds its old array and the set can be freed as
        // usual.
        int* verts = static_cast<int*>(rcAlloc(sizeof(int) * out.size(), RC_ALLOC_PERM));
        if (!verts) return false;
        std::copy(out.begin(), out.end(), verts);
        rcFree(cont.verts);
        cont.verts = verts;
        cont.nverts = count;
    }
    return true;
}

// Runs the Recast steps for one tile and packs the result for Detour. A return without an error
// means that nothing walkable was found here. The intermediate structures are held by smart
// pointers, so an early return or an exception releases them. Several threads run this at once,
// which works because job is const and result belongs to this tile alone.
void BakeTile(const BakeJob& job, int tx, int tz, TileResult& result) {
    const std::vector<int>& tris = job.tileTriangles[static_cast<size_t>(tz * job.tilesX + tx)];
    if (tris.empty()) return;

    ErrorContext ctx;
    rcConfig cfg = job.base;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // The voxel grid reaches one border past the tile on each side, so that walls just across the
    // seam affect this tile as they do its neighbour. With the default settings the border is 5
    // cells or 1 m, and tile 1 covers origin + 31 to origin + 65. The y bounds were already set by
    // Build.
    cfg.bmin[0] = job.origin.x + static_cast<float>(tx) * job.tileWorld - border;
    cfg.bmin[2] = job.origin.z + static_cast<float>(tz) * job.tileWorld - border;
    cfg.bmax[0] = job.origin.x + static_cast<float>(tx + 1) * job.tileWorld + border;
    cfg.bmax[2] = job.origin.z + static_cast<float>(tz + 1) * job.tileWorld + border;

    std::vector<float> verts;
    std::vector<unsigned char> areas;
    verts.reserve(tris.size() * 9);
    areas.reserve(tris.size());
    bool anyWalkable = false;
    for (int t : tris) {
        // The rasteriser overload used below takes unindexed triangles, so the tile's corners are
        // copied into one run with a matching area per triangle.
        const float* v = &job.verts[static_cast<size_t>(t) * 9];
        verts.insert(verts.end(), v, v + 9);
        areas.push_back(job.areas[static_cast<size_t>(t)]);
        anyWalkable = anyWalkable || areas.back() != RC_NULL_AREA;
    }
    // Steep triangles alone give no floor, but beside a walkable one they are still needed as
    // obstacles. That is why the list is kept whole until this point.
    if (!anyWalkable) return;

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        result.error = Describe("creating the heightfield", ctx, tx, tz);
        return;
    }
    if (!rcRasterizeTriangles(&ctx, verts.data(), areas.data(), static_cast<int>(areas.size()), *solid,
                              cfg.walkableClimb)) {
        result.error = Describe("rasterising triangles", ctx, tx, tz);
        return;
    }
    verts = {};
    areas = {};

    // The order matters. The first filter makes low obstacles walkable when they can be stepped
    // onto, and the ledge filter must come after it to take back spans beside a drop. The last one
    // removes spans with too little headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        result.error = Describe("compacting the heightfield", ctx, tx, tz);
        return;
    }
    solid.reset();
    // Shrinks the floor by the agent radius, so the agent's centre can follow the mesh edge
    // without its body entering a wall. It has to happen before regions are built from the
    // remaining cells.
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        result.error = Describe("eroding the walkable area", ctx, tx, tz);
        return;
    }
    // The region builder floods outwards along the distance field, so that field must be computed
    // first. Passing borderSize keeps the border cells out of the tile's own regions.
    if (!rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        result.error = Describe("building regions", ctx, tx, tz);
        return;
    }

    std::unique_ptr<rcContourSet, ContourDeleter> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours,
                                      RC_CONTOUR_TESS_WALL_EDGES)) {
        result.error = Describe("tracing contours", ctx, tx, tz);
        return;
    }
    if (contours->nconts == 0) return;
    // With 0.2 m cells this is 20 cells. The lower limit of 1 matters for coarse cells: at 10 m
    // the rounding gives 0, and SplitSeamEdges would divide by zero. The split has to precede
    // rcBuildPolyMesh, which triangulates the contours.
    const int seamSpacing = std::max(1, static_cast<int>(std::lround(kSeamVertexSpacing / cfg.cs)));
    if (!SplitSeamEdges(*contours, seamSpacing)) {
        result.error = "splitting the seam edges of tile (" + std::to_string(tx) + ", " + std::to_string(tz) +
                       ") failed: out of memory";
        return;
    }

    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> poly(rcAllocPolyMesh());
    if (!poly || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly)) {
        result.error = Describe("building polygons", ctx, tx, tz);
        return;
    }
    contours.reset();
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> detail(rcAllocPolyMeshDetail());
    // Samples surface heights from the compact heightfield, which is why chf is kept alive until
    // this step is done.
    if (!detail ||
        !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
        result.error = Describe("building the height detail", ctx, tx, tz);
        return;
    }
    chf.reset();
    if (poly->npolys == 0) return;
    // Polygon vertex indices are 16 bits wide and 0xffff is reserved, so Detour would refuse such
    // a tile. Checking here gives a message that says what to change.
    if (poly->nverts >= 0xffff) {
        result.error = "tile (" + std::to_string(tx) + ", " + std::to_string(tz) + ") has too many vertices (" +
                       std::to_string(poly->nverts) + "); lower tileSize";
        return;
    }
    // A polygon index must fit into the bits that the tile index leaves free in a reference; see
    // maxPolysPerTile in Build.
    if (poly->npolys >= job.maxPolysPerTile) {
        result.error = "tile (" + std::to_string(tx) + ", " + std::to_string(tz) + ") has too many polygons (" +
                       std::to_string(poly->npolys) + "); lower tileSize";
        return;
    }
    for (int i = 0; i < poly->npolys; ++i) {
        // The flag is derived from the area, so it must be set before the next line replaces the
        // walkable area id with 0, the id under which Detour looks up the cost.
        poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
        if (poly->areas[i] == RC_WALKABLE_AREA) poly->areas[i] = 0;
    }

    // Fields not assigned below stay zero, so the tile has no off-mesh connections.
    dtNavMeshCreateParams params{};
    params.verts = poly->verts;
    params.vertCount = poly->nverts;
    params.polys = poly->polys;
    params.polyAreas = poly->areas;
    params.polyFlags = poly->flags;
    params.polyCount = poly->npolys;
    params.nvp = poly->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes the agent's size in metres here, not the voxel counts held in cfg.
    params.walkableHeight = job.settings.agentHeight;
    params.walkableRadius = job.settings.agentRadius;
    params.walkableClimb = job.settings.maxClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    // These bounds exclude the border, so neighbouring tiles meet exactly at the seam and their
    // portals can be linked.
    rcVcopy(params.bmin, poly->bmin);
    rcVcopy(params.bmax, poly->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        result.error = "packing tile (" + std::to_string(tx) + ", " + std::to_string(tz) + ") failed";
        return;
    }
    result.data.reset(data);
    result.size = size;
    result.polygons = poly->npolys;
}

// Number of bits needed to number v items: 1 gives 0, 4 gives 2 and 5 gives 3. v must not exceed
// 2^31, or the shift would run out of bits.
int CeilLog2(unsigned int v) {
    int bits = 0;
    while ((1u << bits) < v) ++bits;
    return bits;
}

} // namespace

bool NavMeshBuilder::ValidateSettings(const NavMeshSettings& s, std::string& error) {
    const float values[] = {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlopeDegrees,
                            s.cellSize,    s.cellHeight,  s.tileSize, s.minRegionArea};
    // Finiteness comes first because comparisons with NaN are false, so a NaN would slip through
    // the range checks below.
    for (float v : values) {
        if (!std::isfinite(v)) {
            error = "navmesh settings contain a non-finite value";
            return false;
        }
    }
    if (s.cellSize <= 0.0f || s.cellHeight <= 0.0f) {
        error = "cellSize and cellHeight must be positive";
        return false;
    }
    if (s.agentRadius < 0.0f || s.maxClimb < 0.0f || s.minRegionArea < 0.0f) {
        error = "agentRadius, maxClimb and minRegionArea must not be negative";
        return false;
    }
    // Rounded up like walkableHeight in Build, so both agree on the voxel count: 0.25 m with 0.1 m
    // cells gives 3 and passes. The division relies on cellHeight having been checked above.
    if (s.agentHeight <= 0.0f || std::ceil(s.agentHeight / s.cellHeight) < 3.0f) {
        error = "agentHeight must span at least 3 cell heights";
        return false;
    }
    if (s.maxSlopeDegrees < 0.0f || s.maxSlopeDegrees >= 90.0f) {
        error = "maxSlopeDegrees must be in [0, 90)";
        return false;
    }
    // The same rounding as cfg.tileSize in Build. With 0.2 m cells a 3 m tile has 15 cells and is
    // refused, while the default 32 m has 160.
    const float tileCells = std::round(s.tileSize / s.cellSize);
    if (tileCells < static_cast<float>(kMinTileCells) || tileCells > static_cast<float>(kMaxTileCells)) {
        error = "tileSize must be between " + std::to_string(kMinTileCells) + " and " + std::to_string(kMaxTileCells) +
                " cells";
        return false;
    }
    if (s.workerThreads < 0) {
        error = "workerThreads must not be negative";
        return false;
    }
    return true;
}

bool NavMeshBuilder::Build(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> indices,
                           const NavMeshSettings& settings, NavMesh& mesh, std::string& error) {
    std::vector<NavTriangle> triangles;
    // The vertices are already in world space, hence the identity transform. A failure here
    // returns before mesh is touched.
    if (!NavGeometry::AppendIndexed(vertices, indices, glm::mat4(1.0f), triangles, error)) return false;
    return Build(triangles, settings, mesh, error);
}

bool NavMeshBuilder::Build(std::span<const NavTriangle> triangles, const NavMeshSettings& settings, NavMesh& mesh,
                           std::string& error) {
    error.clear();
    if (!ValidateSettings(settings, error)) return false;
    if (triangles.empty()) {
        error = "no input triangles";
        return false;
    }

    BakeJob job;
    job.settings = settings;
    job.verts.resize(triangles.size() * 9);
    job.areas.resize(triangles.size());
    // Starting from reversed infinities lets the first corner set both bounds.
    glm::vec3 bmin(INFINITY), bmax(-INFINITY);
    const float walkableCos = std::cos(glm::radians(settings.maxSlopeDegrees));
    bool anyWalkable = false;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const NavTriangle& t = triangles[i];
        if (!IsFinite(t.a) || !IsFinite(t.b) || !IsFinite(t.c)) {
            error = "triangle " + std::to_string(i) + " has a non-finite vertex";
            return false;
        }
        const glm::vec3 corners[3] = {t.a, t.b, t.c};
        for (int k = 0; k < 3; ++k) {
            bmin = glm::min(bmin, corners[k]);
            bmax = glm::max(bmax, corners[k]);
            job.verts[i * 9 + static_cast<size_t>(k) * 3 + 0] = corners[k].x;
            job.verts[i * 9 + static_cast<size_t>(k) * 3 + 1] = corners[k].y;
            job.verts[i * 9 + static_cast<size_t>(k) * 3 + 2] = corners[k].z;
        }
        // Colliders are solid from both sides, so a surface faces up whichever way it winds.
        const glm::vec3 n = glm::cross(t.b - t.a, t.c - t.a);
        const float length = glm::length(n);
        // The upward share of the normal is compared with the cosine of the slope limit. At 45
        // degrees the limit is about 0.707: a 30 degree slope gives 0.866 and is walkable, a 60
        // degree one gives 0.5 and is not. A degenerate triangle has length 0 and is caught before
        // the division.
        const bool walkable = length > 0.0f && std::abs(n.y) / length > walkableCos;
        job.areas[i] = walkable ? RC_WALKABLE_AREA : RC_NULL_AREA;
        anyWalkable = anyWalkable || walkable;
    }
    if (!anyWalkable) {
        error = "no walkable area: every triangle is steeper than " + std::to_string(settings.maxSlopeDegrees) +
                " degrees or degenerate";
        return false;
    }
    // Recast stores span heights in a fixed number of bits, so a taller level would have its upper
    // surfaces clamped together.
    if ((bmax.y - bmin.y) / settings.cellHeight >= static_cast<float>(RC_SPAN_MAX_HEIGHT)) {
        error = "level is too tall for cellHeight " + std::to_string(settings.cellHeight);
        return false;
    }

    rcConfig& cfg = job.base;
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.maxSlopeDegrees;
    // Height and radius round up and climb rounds down, so voxel rounding does not grant the agent
    // a gap or step beyond its settings. The defaults give 18, 4 and 2 cells.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Recast counts region area in cells, so square metres are divided by the area of one cell.
    cfg.minRegionArea = static_cast<int>(settings.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.tileSize = static_cast<int>(std::round(settings.tileSize / cfg.cs));
    // Erosion eats walkableRadius cells inwards from the grid's edge. The three extra cells keep
    // that effect outside the tile proper. The defaults give 2 + 3 = 5, and a grid of 160 + 10 =
    // 170 cells a side.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    cfg.bmin[1] = bmin.y;
    cfg.bmax[1] = bmax.y;

    job.origin = bmin;
    job.tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    // At least one tile per axis, since a level without extent in x or z would otherwise get none.
    // A 100 m level with 32 m tiles needs ceil(3.125) = 4. The counts stay in double until the
    // limit is checked, so a huge level cannot overflow an int.
    const double tilesX = std::max(1.0, std::ceil(static_cast<double>(bmax.x - bmin.x) / job.tileWorld));
    const double tilesZ = std::max(1.0, std::ceil(static_cast<double>(bmax.z - bmin.z) / job.tileWorld));
    if (tilesX * tilesZ > static_cast<double>(1u << kMaxTileBits)) {
        error = "level needs " + std::to_string(static_cast<long long>(tilesX * tilesZ)) + " tiles, more than " +
                std::to_string(1u << kMaxTileBits) + "; raise tileSize";
        return false;
    }
    job.tilesX = static_cast<int>(tilesX);
    job.tilesZ = static_cast<int>(tilesZ);
    const int tileCount = job.tilesX * job.tilesZ;
    // Bits not needed for tiles go to polygons: 12 tiles take 4 bits and leave 18, or 262144
    // polygons per tile. A single tile still gets one bit.
    const int tileBits = std::max(1, CeilLog2(static_cast<unsigned>(tileCount)));
    const int polyBits = kRefIndexBits - tileBits;
    job.maxPolysPerTile = 1 << polyBits;

    // Hand every triangle to each tile its bounds (plus the tile border) touch.
    job.tileTriangles.resize(static_cast<size_t>(tileCount));
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // Clamping catches positions outside the grid, which the added border produces at the level's
    // edges. In a 64 m level with two 32 m tiles, 65 gives index 2 and becomes 1, and -1 gives -1
    // and becomes 0.
    auto tileIndex = [&](float v, float origin, int count) {
        const float f = std::floor((v - origin) / job.tileWorld);
        return static_cast<int>(std::clamp(f, 0.0f, static_cast<float>(count - 1)));
    };
    for (size_t i = 0; i < triangles.size(); ++i) {
        const NavTriangle& t = triangles[i];
        const float minX = std::min({t.a.x, t.b.x, t.c.x}) - border;
        const float maxX = std::max({t.a.x, t.b.x, t.c.x}) + border;
        const float minZ = std::min({t.a.z, t.b.z, t.c.z}) - border;
        const float maxZ = std::max({t.a.z, t.b.z, t.c.z}) + border;
        const int x0 = tileIndex(minX, job.origin.x, job.tilesX), x1 = tileIndex(maxX, job.origin.x, job.tilesX);
        const int z0 = tileIndex(minZ, job.origin.z, job.tilesZ), z1 = tileIndex(maxZ, job.origin.z, job.tilesZ);
        // Uses the triangle's bounding box, so a long diagonal one may be listed in tiles it
        // misses; rasterising clips it there.
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                job.tileTriangles[static_cast<size_t>(z * job.tilesX + x)].push_back(static_cast<int>(i));
    }

    std::vector<TileResult> results(static_cast<size_t>(tileCount));
    std::atomic<int> next{0};
    auto worker = [&]() {
        // Each fetch_add hands out a different index, so no two threads share a result slot and no
        // lock is needed. Column and row are the inverse of z * tilesX + x.
        for (int i = next.fetch_add(1); i < tileCount; i = next.fetch_add(1)) {
            TileResult& r = results[static_cast<size_t>(i)];
            // An exception that leaves a thread function ends the process, so a failed allocation,
            // for example, is turned into this tile's error.
            try {
                BakeTile(job, i % job.tilesX, i / job.tilesX, r);
            } catch (const std::exception& e) {
                r.data.reset();
                r.error = std::string("baking a tile failed: ") + e.what();
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1.
    int threads = settings.workerThreads > 0 ? settings.workerThreads
                                             : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::clamp(threads, 1, tileCount);
    if (threads == 1) {
        worker();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(static_cast<size_t>(threads));
        try {
            for (int i = 0; i < threads; ++i) pool.emplace_back(worker);
        } catch (const std::system_error&) {
            // Could not start every thread: the ones running (or this one) finish the queue.
        }
        // The calling thread takes tiles as well, so the queue is drained even if no thread could
        // be started. The joins must finish before results are read, and before the locals that
        // worker refers to go away.
        worker();
        for (std::thread& t : pool) t.join();
    }

    int polygons = 0;
    int usedTiles = 0;
    // Results are scanned in tile order, so the first failing tile in that order is reported,
    // whichever thread finished first.
    for (const TileResult& r : results) {
        if (!r.error.empty()) {
            error = r.error;
            return false;
        }
        if (r.data) {
            polygons += r.polygons;
            ++usedTiles;
        }
    }
    if (polygons == 0) {
        error = "no walkable area: no surface is large enough, flat enough and has enough headroom for the agent";
        return false;
    }

    std::unique_ptr<dtNavMesh, DetourMeshDeleter> nav(dtAllocNavMesh());
    dtNavMeshParams params{};
    params.orig[0] = job.origin.x;
    params.orig[1] = job.origin.y;
    params.orig[2] = job.origin.z;
    params.tileWidth = job.tileWorld;
    params.tileHeight = job.tileWorld;
    // Both limits are powers of two, so Detour derives the same tileBits and polyBits and is left
    // with the 10 salt bits it requires.
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    if (!nav || dtStatusFailed(nav->init(&params))) {
        error = "could not allocate the navigation mesh";
        return false;
    }
    for (TileResult& r : results) {
        if (!r.data) continue;
        // With DT_TILE_FREE_DATA the mesh frees the buffer, but it takes it over only when the
        // call succeeds. The release therefore comes after the check; on failure the result still
        // owns the buffer.
        if (dtStatusFailed(nav->addTile(r.data.get(), r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            error = "could not add a baked tile to the navigation mesh";
            return false;
        }
        r.data.release(); // now owned by the mesh
    }

    NavMesh baked;
    if (!baked.Adopt(nav.release(), settings, bmin, bmax, usedTiles, polygons)) {
        error = "could not allocate the navigation mesh query";
        return false;
    }
    mesh = std::move(baked);
    return true;
}

} // namespace engine
