/*
 * Generates the vertices and 16-bit indices of the primitive shapes, centred on the origin. The
 * box and sphere are 1 across, the capsule and cylinder 1 across and 2 tall, and the plane 10x10
 * in XZ. Build picks the shape: round ones describe a profile from top to bottom that Lathe sweeps
 * around the Y axis, while the box and plane place their corners directly. All triangles go
 * through AddTriangle, which settles their winding from the vertex normals, so vertices must be
 * added before the triangles that use them.
 */
#include "engine/render/PrimitiveMesh.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

namespace {
// Indices are 16-bit, so these counts limit the mesh size. The sphere now has 15 rings of 24 plus
// 2 poles, 362 vertices, and the capsule has 386.
constexpr int kSlices = 24;
constexpr int kSphereStacks = 16;
constexpr int kHemisphereStacks = 8;
} // namespace

PrimitiveMesh PrimitiveMesh::Build(PrimitiveKind kind) {
    PrimitiveMesh mesh;
    const float pi = glm::pi<float>();
    switch (kind) {
    case PrimitiveKind::Box:
        mesh.BuildBox();
        break;
    case PrimitiveKind::Sphere: {
        std::vector<ProfilePoint> profile;
        for (int i = 0; i <= kSphereStacks; ++i) {
            const float theta = pi * static_cast<float>(i) / kSphereStacks;
            // The sine of a float pi is not exactly 0, so the last point is set to 0 to put the
            // pole on the axis with its normal straight down.
            const float s = i == kSphereStacks ? 0.0f : std::sin(theta);
            profile.push_back({0.5f * s, 0.5f * std::cos(theta), {s, std::cos(theta)}});
        }
        mesh.Lathe(profile, kSlices);
        break;
    }
    case PrimitiveKind::Capsule: {
        std::vector<ProfilePoint> profile;
        for (int i = 0; i <= kHemisphereStacks; ++i) {  // top cap, pole to equator
            const float theta = 0.5f * pi * static_cast<float>(i) / kHemisphereStacks;
            profile.push_back({0.5f * std::sin(theta), 0.5f + 0.5f * std::cos(theta), {std::sin(theta), std::cos(theta)}});
        }
        // The equator appears in both caps, at y 0.5 and y -0.5. Lathe joins these two
        // neighbouring rings like any others, and that band is the capsule's straight wall.
        for (int i = 0; i <= kHemisphereStacks; ++i) {  // bottom cap, equator to pole
            const float theta = 0.5f * pi + 0.5f * pi * static_cast<float>(i) / kHemisphereStacks;
            const float s = i == kHemisphereStacks ? 0.0f : std::sin(theta);
            profile.push_back({0.5f * s, -0.5f + 0.5f * std::cos(theta), {s, std::cos(theta)}});
        }
        mesh.Lathe(profile, kSlices);
        break;
    }
    case PrimitiveKind::Cylinder:
        // Three separate sweeps so the rims keep hard edges.
        mesh.Lathe({{0.0f, 1.0f, {0.0f, 1.0f}}, {0.5f, 1.0f, {0.0f, 1.0f}}}, kSlices);
        // The wall repeats the rim positions of the caps with outward normals, since a vertex can
        // hold only one normal.
        mesh.Lathe({{0.5f, 1.0f, {1.0f, 0.0f}}, {0.5f, -1.0f, {1.0f, 0.0f}}}, kSlices);
        mesh.Lathe({{0.5f, -1.0f, {0.0f, -1.0f}}, {0.0f, -1.0f, {0.0f, -1.0f}}}, kSlices);
        break;
    case PrimitiveKind::Plane: {
        const glm::vec3 up(0.0f, 1.0f, 0.0f);
        for (const glm::vec2 c : {glm::vec2(-5, -5), glm::vec2(5, -5), glm::vec2(5, 5), glm::vec2(-5, 5)})
            mesh.vertices.push_back({glm::vec3(c.x, 0.0f, c.y), up});
        // Edges (10, 0, 0) and (10, 0, 10) have the cross product (0, -100, 0), which opposes the
        // up normals, so AddTriangle stores 0, 2, 1.
        mesh.AddTriangle(0, 1, 2);
        mesh.AddTriangle(0, 2, 3);
        break;
    }
    }
    return mesh;
}

void PrimitiveMesh::BuildBox() {
    // Each face: its normal n and two edge axes u, v with cross(u, v) = n.
    struct Face { glm::vec3 n, u, v; };
    const Face faces[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const Face& f : faces) {
        // Faces share no vertices, because each corner needs a separate flat normal per face: 24
        // vertices and 36 indices in all.
        const auto base = static_cast<uint16_t>(vertices.size());
        const glm::vec3 c = 0.5f * f.n;
        vertices.push_back({c - 0.5f * f.u - 0.5f * f.v, f.n});
        vertices.push_back({c + 0.5f * f.u - 0.5f * f.v, f.n});
        vertices.push_back({c + 0.5f * f.u + 0.5f * f.v, f.n});
        vertices.push_back({c - 0.5f * f.u + 0.5f * f.v, f.n});
        AddTriangle(base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2));
        AddTriangle(base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3));
    }
}

// Appends one ring of vertices per profile point, then joins each ring to the next. Separate calls
// share no vertices, which keeps edges between them hard. Profile normals are (outward, up) pairs
// and must not be zero, as they are normalized.
void PrimitiveMesh::Lathe(const std::vector<ProfilePoint>& profile, int slices) {
    const float twoPi = glm::two_pi<float>();
    // Rings of zero radius collapse to one vertex (a pole or a cap centre).
    std::vector<uint16_t> ringStart;
    std::vector<bool> ringIsPoint;
    for (const ProfilePoint& p : profile) {
        ringStart.push_back(static_cast<uint16_t>(vertices.size()));
        const bool point = p.radius <= 1e-6f;
        ringIsPoint.push_back(point);
        const int count = point ? 1 : slices;
        for (int j = 0; j < count; ++j) {
            // Dividing by slices leaves out the full turn, so the first vertex is not repeated;
            // the index wrap below closes the ring.
            const float phi = twoPi * static_cast<float>(j) / static_cast<float>(slices);
            const float c = std::cos(phi), s = std::sin(phi);
            const glm::vec3 n = glm::normalize(glm::vec3(p.normal.x * c, p.normal.y, p.normal.x * s));
            vertices.push_back({glm::vec3(p.radius * c, p.y, p.radius * s), n});
        }
    }
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const uint16_t top = ringStart[i], bottom = ringStart[i + 1];
        for (int j = 0; j < slices; ++j) {
            // With 24 slices, the last one, j = 23, connects back to vertex 0.
            const auto j1 = static_cast<uint16_t>((j + 1) % slices);
            const auto jj = static_cast<uint16_t>(j);
            const uint16_t t0 = ringIsPoint[i] ? top : static_cast<uint16_t>(top + jj);
            const uint16_t t1 = ringIsPoint[i] ? top : static_cast<uint16_t>(top + j1);
            const uint16_t b0 = ringIsPoint[i + 1] ? bottom : static_cast<uint16_t>(bottom + jj);
            const uint16_t b1 = ringIsPoint[i + 1] ? bottom : static_cast<uint16_t>(bottom + j1);
            // Each quad is split along t1-b0. At a point ring two of its corners coincide, so the
            // triangle that would have no area is skipped: a sphere has 24 triangles in each end
            // band and 48 in each of the 14 between.
            if (!ringIsPoint[i]) AddTriangle(t0, b0, t1);
            if (!ringIsPoint[i + 1]) AddTriangle(t1, b0, b1);
        }
    }
}

void PrimitiveMesh::AddTriangle(uint16_t a, uint16_t b, uint16_t c) {
    // Orient the triangle so its face normal agrees with its vertex normals.
    const glm::vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
    // Follows the right-hand rule, so a triangle that agrees with its normals runs
    // counter-clockwise seen from outside, GL's default front face.
    const glm::vec3 face = glm::cross(pb - pa, pc - pa);
    const glm::vec3 smooth = vertices[a].normal + vertices[b].normal + vertices[c].normal;
    if (glm::dot(face, smooth) < 0.0f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

} // namespace engine
