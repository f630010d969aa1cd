/*
 * Checks the triangles made for round shapes and those a world returns as static geometry. Round
 * meshes are compared with the ideal surface, a fixed radius around a segment that shrinks to a
 * point for a sphere. The static geometry test fills a world with one box that qualifies and
 * several that must be left out, then recognises the survivor by triangle count, bounds and top
 * area.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/ShapeMesher.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace engine;

namespace {

// Left unnormalised: the direction follows the winding and the length is twice the triangle's
// area, which the top face check uses.
glm::vec3 Normal(const Triangle& t) { return glm::cross(t.b - t.a, t.c - t.a); }

// Closest point to p on the segment [a, b].
glm::vec3 OnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A sphere gives a segment of zero length; t = 0 then returns a instead of dividing by zero.
    float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

} // namespace

TEST(ShapeMesher, RoundShapesAreClosedOutwardAndInscribed) {
    struct Case {
        const char* name;
        int axis;          // -1 for a sphere
        float radius, height;
    };
    const Case cases[] = {
        {"sphere", -1, 0.7f, 0.0f},
        {"capsule x", 0, 0.5f, 3.0f},
        {"capsule y", 1, 0.5f, 3.0f},
        {"capsule z", 2, 0.5f, 3.0f},
        {"squat capsule is a sphere", 1, 0.5f, 0.4f},
    };
    // Turning and shifting the shapes off the origin exposes a mesher that ignores either part of
    // the transform.
    const glm::mat4 place = glm::translate(glm::mat4(1.0f), glm::vec3(3, -1, 2)) *
                            glm::mat4_cast(glm::angleAxis(0.5f, glm::normalize(glm::vec3(1, 2, 3))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Triangle> tris;
        if (c.axis < 0) ShapeMesher::Sphere(c.radius, place, tris);
        else ShapeMesher::Capsule(c.radius, c.height, c.axis, place, tris);
        ASSERT_FALSE(tris.empty());
        glm::vec3 axisDir(0.0f);
        if (c.axis >= 0) axisDir[c.axis] = 1.0f;
        // Distance from the middle to a cap centre: height 3 and radius 0.5 give 1. The squat
        // capsule gives 0.2 - 0.5 = -0.3, clamped to 0, so it is checked as a sphere.
        const float half = std::max(0.0f, c.height * 0.5f - c.radius);
        const glm::vec3 segA = glm::vec3(place * glm::vec4(-axisDir * half, 1));
        const glm::vec3 segB = glm::vec3(place * glm::vec4(axisDir * half, 1));
        float reach = 0.0f;
        for (const Triangle& t : tris) {
            glm::vec3 centroid = (t.a + t.b + t.c) / 3.0f;
            glm::vec3 out = centroid - OnSegment(centroid, segA, segB);
            // Strictly positive, so inward winding fails and so does a triangle without area,
            // whose normal is zero.
            EXPECT_GT(glm::dot(Normal(t), out), 0.0f);
            for (glm::vec3 v : {t.a, t.b, t.c}) {
                EXPECT_NEAR(glm::length(v - OnSegment(v, segA, segB)), c.radius, 1e-4f);
                // The farthest vertex from the middle. For the long capsules it can reach 1 + 0.5
                // = 1.5 only at a tip.
                reach = std::max(reach, glm::length(v - (segA + segB) * 0.5f));
            }
        }
        // The tips along the axis are vertices.
        EXPECT_NEAR(reach, half + c.radius, 1e-4f);
    }
}

TEST(ShapeMesher, StaticGeometryHoldsOnlyStaticSolidColliders) {
    using namespace physics_test;
    PhysicsWorld world;
    const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    // A 4 x 1 x 2 box turned a quarter about Y: it spans 2 along X and 4 along Z.
    AddBox(world, BodyType::Static, {10, 0.5f, 0}, {4, 1, 2}, 0, false, 0, turn);
    AddBox(world, BodyType::Static, {0, 0, 20}, {1, 1, 1}, 0, true);                     // trigger
    AddBox(world, BodyType::Dynamic, {0, 0, -20}, {1, 1, 1});                            // dynamic
    AddBox(world, BodyType::Kinematic, {0, 0, -30}, {1, 1, 1});                          // kinematic
    Built off = AddBox(world, BodyType::Static, {0, 0, 30}, {1, 1, 1});
    world.SetColliderEnabled(off.collider, false);                                        // disabled
    AddBox(world, BodyType::Static, {0, 0, 40}, {1, 1, 1}, 5);                            // masked out

    // Clears layer 5 alone, which drops the last box; the others without the turned one must be
    // rejected for their own state or type.
    std::vector<Triangle> tris = world.StaticGeometry(~(1u << 5));
    // Six faces of two triangles each, so exactly one box came through.
    ASSERT_EQ(tris.size(), 12u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    glm::vec3 up(0.0f);
    for (const Triangle& t : tris) {
        for (glm::vec3 v : {t.a, t.b, t.c}) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        glm::vec3 n = Normal(t);
        // Measured from the turned box's centre, so triangles of another box would tend to fail
        // here as well as in the bounds below.
        glm::vec3 out = (t.a + t.b + t.c) / 3.0f - glm::vec3(10, 0.5f, 0);
        EXPECT_GT(glm::dot(n, out), 0.0f);
        // Keeps only the upward faces. Each top triangle has area 4 and adds a normal of length 8,
        // 16 in total.
        if (glm::normalize(n).y > 0.99f) up += n;
    }
    EXPECT_NEAR(glm::length(lo - glm::vec3(9, 0, -2)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(hi - glm::vec3(11, 1, 2)), 0.0f, 1e-4f);
    // The two top triangles (twice their area each) cover the 2 x 4 top face.
    EXPECT_NEAR(up.y, 2.0f * 8.0f, 1e-3f);

    // The box masked out above is returned when its layer is the one asked for, which shows that
    // the mask alone excluded it.
    EXPECT_EQ(world.StaticGeometry(1u << 5).size(), 12u);
}
