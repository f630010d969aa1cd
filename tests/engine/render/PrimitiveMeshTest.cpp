/*
 * Compares the geometry of the built-in shapes with a table of expected bounds and volumes. The
 * first test walks vertices and triangles to check size, normals, winding and enclosed volume; the
 * second pairs up triangle edges to prove that a surface has no holes. A volume of zero in the
 * table marks an open mesh, which is left out of the volume and edge checks.
 */
#include "engine/render/PrimitiveMesh.h"

#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

using engine::PrimitiveKind;
using engine::PrimitiveMesh;

namespace {

struct Expected {
    PrimitiveKind kind;
    const char* name;
    glm::vec3 min, max;
    float volume;  // 0 for open meshes
};

const float kPi = glm::pi<float>();
// The volumes follow from radius 0.5. A sphere has 4/3 * pi * 0.125 = pi / 6; the capsule is a
// cylinder of height 1 plus two half spheres, and the cylinder has height 2.
const Expected kPrimitives[] = {
    {PrimitiveKind::Box, "box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 1.0f},
    {PrimitiveKind::Sphere, "sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kPi / 6.0f},
    {PrimitiveKind::Capsule, "capsule", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, kPi * 0.25f + kPi / 6.0f},
    {PrimitiveKind::Cylinder, "cylinder", {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}, kPi * 0.25f * 2.0f},
    {PrimitiveKind::Plane, "plane", {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}, 0.0f},
};

using Key = std::tuple<long, long, long>;
// Rounds to steps of 0.0001 so that positions differing by float noise share one key: 0.5 becomes
// 5000. Integer tuples also give the map an exact ordering.
Key Quantise(const glm::vec3& p) {
    return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

} // namespace

TEST(PrimitiveMesh, ShapesHaveDocumentedSizeUnitNormalsAndOutwardWinding) {
    for (const Expected& e : kPrimitives) {
        SCOPED_TRACE(e.name);
        const PrimitiveMesh mesh = PrimitiveMesh::Build(e.kind);
        ASSERT_FALSE(mesh.vertices.empty());
        ASSERT_FALSE(mesh.indices.empty());
        ASSERT_EQ(mesh.indices.size() % 3, 0u);

        // Starts inside out, so the first vertex replaces both bounds.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const auto& v : mesh.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            // Every shape is convex around its centre (the plane faces up).
            if (e.kind == PrimitiveKind::Plane) {
                EXPECT_GT(v.normal.y, 0.999f);
            } else {
                // The closed shapes are centred on the origin, so a vertex position doubles as its
                // outward direction.
                EXPECT_GT(glm::dot(v.normal, v.position), 0.0f);
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(lo[axis], e.min[axis], 1e-4f) << "axis " << axis;
            EXPECT_NEAR(hi[axis], e.max[axis], 1e-4f) << "axis " << axis;
        }

        float volume = 0.0f;
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            // Has to come before the lookups below, which would otherwise read past the vertex
            // array.
            ASSERT_LT(mesh.indices[i + 2], mesh.vertices.size());
            ASSERT_LT(std::max(mesh.indices[i], mesh.indices[i + 1]), mesh.vertices.size());
            const auto& a = mesh.vertices[mesh.indices[i]];
            const auto& b = mesh.vertices[mesh.indices[i + 1]];
            const auto& c = mesh.vertices[mesh.indices[i + 2]];
            // The direction follows the winding order and the length is twice the triangle's area,
            // so a collapsed triangle gives about zero.
            const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle at " << i;
            EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i << " faces inwards";
            // Signed volume of the tetrahedron between the origin and this triangle. Outward
            // triangles add and inward ones subtract, so the sum over a closed mesh is its volume.
            volume += glm::dot(a.position, glm::cross(b.position, c.position)) / 6.0f;
        }
        // Positive and close to the analytic volume: consistently outward and nothing missing.
        if (e.volume > 0.0f) {
            // Flat facets cut the corners of curved shapes, hence the 3 % margin.
            EXPECT_NEAR(volume, e.volume, e.volume * 0.03f);
        }
    }
}

TEST(PrimitiveMesh, ClosedShapesAreWatertight) {
    // Every edge, matched by position (hard edges duplicate vertices), must be
    // used once in each direction by neighbouring triangles.
    for (const Expected& e : kPrimitives) {
        if (e.volume == 0.0f) continue;
        SCOPED_TRACE(e.name);
        const PrimitiveMesh mesh = PrimitiveMesh::Build(e.kind);
        std::map<std::pair<Key, Key>, int> edges;
        for (size_t i = 0; i < mesh.indices.size(); i += 3)
            for (int k = 0; k < 3; ++k) {
                const Key from = Quantise(mesh.vertices[mesh.indices[i + k]].position);
                // The modulo closes the loop: corners 0-1, 1-2, 2-0.
                const Key to = Quantise(mesh.vertices[mesh.indices[i + (k + 1) % 3]].position);
                ++edges[{from, to}];
            }
        int bad = 0;
        for (const auto& [edge, count] : edges) {
            const auto reverse = edges.find({edge.second, edge.first});
            // A hole leaves an edge without its reverse, and a flipped triangle makes one
            // direction appear twice, so both count as bad.
            if (count != 1 || reverse == edges.end() || reverse->second != 1) ++bad;
        }
        EXPECT_EQ(bad, 0);
    }
}
