#include "engine/physics/ShapeMesher.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace engine {

namespace {

glm::vec3 Apply(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

void Emit(const glm::mat4& m, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, std::vector<Triangle>& out) {
    out.push_back({Apply(m, a), Apply(m, b), Apply(m, c)});
}

// Y-up round shape: a sphere whose upper half is lifted by halfCylinder and lower
// half lowered by it, joined by a cylinder band at the equator.
void RoundShape(float radius, float halfCylinder, const glm::mat4& m, std::vector<Triangle>& out) {
    const int segs = ShapeMesher::kSegments;
    const int rings = ShapeMesher::kRings;
    auto vertex = [&](int ring, int seg, bool upperHalf) {
        float theta = glm::pi<float>() * static_cast<float>(ring) / static_cast<float>(rings); // 0 at top
        float phi = glm::two_pi<float>() * static_cast<float>(seg % segs) / static_cast<float>(segs);
        glm::vec3 p(radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                    -radius * std::sin(theta) * std::sin(phi));
        p.y += upperHalf ? halfCylinder : -halfCylinder;
        return p;
    };
    const int equator = rings / 2;
    for (int ring = 0; ring < rings; ++ring) {
        // Rings above the equator belong to the upper cap, the rest to the lower one.
        bool upper = ring < equator;
        for (int seg = 0; seg < segs; ++seg) {
            glm::vec3 a = vertex(ring, seg, upper);
            glm::vec3 b = vertex(ring + 1, seg, upper);
            glm::vec3 c = vertex(ring + 1, seg + 1, upper);
            glm::vec3 d = vertex(ring, seg + 1, upper);
            // Viewed from outside with theta growing downwards and phi growing
            // counter-clockwise seen from above, (a, b, c) and (a, c, d) face out.
            // At the poles one of the two collapses (a == d on top, b == c below).
            if (ring != rings - 1) Emit(m, a, b, c, out);
            if (ring != 0) Emit(m, a, c, d, out);
        }
    }
    if (halfCylinder > 0.0f) {
        for (int seg = 0; seg < segs; ++seg) {
            glm::vec3 a = vertex(equator, seg, true);
            glm::vec3 b = vertex(equator, seg, false);
            glm::vec3 c = vertex(equator, seg + 1, false);
            glm::vec3 d = vertex(equator, seg + 1, true);
            Emit(m, a, b, c, out);
            Emit(m, a, c, d, out);
        }
    }
}

} // namespace

void ShapeMesher::Box(const glm::vec3& h, const glm::mat4& m, std::vector<Triangle>& out) {
    // Corner i has x = +h.x when bit 0 is set, y when bit 1, z when bit 2.
    glm::vec3 v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    // Each face listed counter-clockwise as seen from outside.
    static const int faces[6][4] = {
        {1, 3, 7, 5}, // +X
        {0, 4, 6, 2}, // -X
        {2, 6, 7, 3}, // +Y
        {0, 1, 5, 4}, // -Y
        {4, 5, 7, 6}, // +Z
        {0, 2, 3, 1}, // -Z
    };
    for (const auto& f : faces) {
        Emit(m, v[f[0]], v[f[1]], v[f[2]], out);
        Emit(m, v[f[0]], v[f[2]], v[f[3]], out);
    }
}

void ShapeMesher::Sphere(float radius, const glm::mat4& m, std::vector<Triangle>& out) {
    RoundShape(radius, 0.0f, m, out);
}

void ShapeMesher::Capsule(float radius, float height, int axis, const glm::mat4& m, std::vector<Triangle>& out) {
    float halfCylinder = std::max(0.0f, height * 0.5f - radius);
    // Rotate the Y-up capsule onto the requested axis (both rotations keep handedness).
    glm::mat4 toAxis(1.0f);
    if (axis == 0) {
        toAxis = glm::mat4(glm::vec4(0, -1, 0, 0), glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, 0, 0, 1));
    } else if (axis == 2) {
        toAxis = glm::mat4(glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, -1, 0, 0), glm::vec4(0, 0, 0, 1));
    }
    RoundShape(radius, halfCylinder, m * toAxis, out);
}

} // namespace engine
