#pragma once
// Small levels built from boxes for the navigation tests.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "engine/navigation/NavGeometry.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"

namespace navtest {

// Axis-aligned footprint of a wall, in x/z.
struct Rect {
    float minX, minZ, maxX, maxZ;
    bool Contains(const glm::vec3& p, float margin = 0.0f) const {
        return p.x > minX - margin && p.x < maxX + margin && p.z > minZ - margin && p.z < maxZ + margin;
    }
};

// A 0.2 m thick slab whose top is at y = top.
inline void AddFloor(std::vector<engine::NavTriangle>& tris, float minX, float minZ, float maxX, float maxZ,
                     float top = 0.0f) {
    engine::NavGeometry::AppendBox({(minX + maxX) * 0.5f, top - 0.1f, (minZ + maxZ) * 0.5f},
                                   {(maxX - minX) * 0.5f, 0.1f, (maxZ - minZ) * 0.5f}, glm::quat(1, 0, 0, 0), tris);
}

// A 2.5 m tall wall standing on y = 0.
inline Rect AddWall(std::vector<engine::NavTriangle>& tris, float minX, float minZ, float maxX, float maxZ) {
    engine::NavGeometry::AppendBox({(minX + maxX) * 0.5f, 1.25f, (minZ + maxZ) * 0.5f},
                                   {(maxX - minX) * 0.5f, 1.25f, (maxZ - minZ) * 0.5f}, glm::quat(1, 0, 0, 0), tris);
    return {minX, minZ, maxX, maxZ};
}

inline std::vector<engine::NavTriangle> OpenFloor(float half = 10.0f) {
    std::vector<engine::NavTriangle> tris;
    AddFloor(tris, -half, -half, half, half);
    return tris;
}

// A 40 x 40 m yard (x and z from -20 to 20) with a row of crates across it at z = 8 to 9.
// Baked with 32 m tiles its seams run at x = 12 and z = 12, so the crates stand a few
// metres south of a seam; with 64 m tiles it is one tile.
inline std::vector<engine::NavTriangle> CrateRowYard() {
    std::vector<engine::NavTriangle> tris;
    AddFloor(tris, -20, -20, 20, 20);
    AddWall(tris, -10.2f, 7.65f, -7.8f, 8.35f);
    AddWall(tris, -3.0f, 8.65f, -1.0f, 9.35f);
    AddWall(tris, 3.8f, 7.15f, 6.2f, 7.85f);
    AddWall(tris, 10.0f, 8.65f, 12.0f, 9.35f);
    return tris;
}

inline engine::NavMesh Bake(const std::vector<engine::NavTriangle>& tris, engine::NavMeshSettings settings = {}) {
    engine::NavMesh mesh;
    std::string error;
    EXPECT_TRUE(engine::NavMeshBuilder::Build(tris, settings, mesh, error)) << error;
    return mesh;
}

inline bool IsFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Positions no query may trust: not finite, or finite but far beyond any level (a
// spawn point typed with a few zeros too many). Each is tried on every axis.
struct BadPosition {
    const char* name;
    float value;
    bool finite;
};
inline const BadPosition kBadPositions[] = {
    {"1e30", 1e30f, true},
    {"-1e30", -1e30f, true},
    {"NaN", std::numeric_limits<float>::quiet_NaN(), false},
    {"inf", std::numeric_limits<float>::infinity(), false},
    {"-inf", -std::numeric_limits<float>::infinity(), false},
    {"far off the mesh", 1e6f, true},
};
inline glm::vec3 OnAxis(float value, int axis) {
    glm::vec3 p(0.0f);
    p[axis] = value;
    return p;
}

inline float PathLength(const std::vector<glm::vec3>& corners) {
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) length += glm::distance(corners[i - 1], corners[i]);
    return length;
}

// Whether the x/z segment a-b passes through rect.
inline bool SegmentCrosses(const glm::vec3& a, const glm::vec3& b, const Rect& r) {
    // Liang-Barsky clip of the segment against the rectangle.
    float t0 = 0.0f, t1 = 1.0f;
    const float d[2] = {b.x - a.x, b.z - a.z};
    const float p0[2] = {a.x, a.z};
    const float lo[2] = {r.minX, r.minZ}, hi[2] = {r.maxX, r.maxZ};
    for (int k = 0; k < 2; ++k) {
        if (std::abs(d[k]) < 1e-9f) {
            if (p0[k] <= lo[k] || p0[k] >= hi[k]) return false;
            continue;
        }
        float ta = (lo[k] - p0[k]) / d[k], tb = (hi[k] - p0[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 >= t1) return false;
    }
    return true;
}

} // namespace navtest
