/*
 * Checks how boxes and indexed meshes become the triangles that a navigation mesh is baked from.
 * Both helpers append to a list the caller owns, and a rejected mesh must leave that list as it
 * was. The box test avoids fixed vertex lists and tests properties that hold for any triangulation
 * of the faces.
 */
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/navigation/NavGeometry.h"

using namespace engine;

TEST(NavGeometry, BoxTrianglesWindOutwardsAndStayOnTheBox) {
    const glm::vec3 center{3, 1, -2}, half{2, 0.5f, 1};
    const glm::quat rotation = glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(0.3f, 1, 0.2f)));
    // With this one entry in front, the 12 box triangles bring the size to 13 and the loop below
    // starts at index 1.
    std::vector<NavTriangle> tris(1); // existing content is kept
    NavGeometry::AppendBox(center, half, rotation, tris);
    ASSERT_EQ(tris.size(), 13u);

    float area = 0.0f;
    for (size_t i = 1; i < tris.size(); ++i) {
        const NavTriangle& t = tris[i];
        const glm::vec3 n = glm::cross(t.b - t.a, t.c - t.a);
        area += 0.5f * glm::length(n);
        // A positive dot product means the normal points the same way as the line from the box
        // centre to the triangle, hence outwards.
        EXPECT_GT(glm::dot(n, (t.a + t.b + t.c) / 3.0f - center), 0.0f) << "triangle " << i;
        for (const glm::vec3& p : {t.a, t.b, t.c}) {
            // Undoing the rotation puts every vertex at a corner of the box, at plus or minus the
            // half size on each axis.
            const glm::vec3 local = glm::inverse(rotation) * (p - center);
            EXPECT_NEAR(std::abs(local.x), half.x, 1e-4f);
            EXPECT_NEAR(std::abs(local.y), half.y, 1e-4f);
            EXPECT_NEAR(std::abs(local.z), half.z, 1e-4f);
        }
    }
    // Total surface from half sizes: 8 * (1 + 0.5 + 2) = 28. Missing or overlapping triangles
    // would change the sum.
    EXPECT_NEAR(area, 8 * (half.x * half.y + half.y * half.z + half.x * half.z), 1e-3f);
}

TEST(NavGeometry, IndexedTrianglesAreTransformedOrRejectedWhole) {
    const std::vector<glm::vec3> verts = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const glm::mat4 move = glm::translate(glm::mat4(1.0f), glm::vec3(5, 1, 0));
    std::vector<NavTriangle> out;
    std::string error;
    ASSERT_TRUE(NavGeometry::AppendIndexed(verts, std::vector<std::uint32_t>{0, 2, 1}, move, out, error));
    ASSERT_EQ(out.size(), 1u);
    // The second index is 2, so b is vertex (0, 0, 1) moved by (5, 1, 0).
    EXPECT_EQ(out[0].b, glm::vec3(5, 1, 1));

    const std::vector<glm::vec3> bad = {{0, 0, 0}, {1, 0, 0}, {0, std::nanf(""), 1}};
    EXPECT_FALSE(NavGeometry::AppendIndexed(bad, std::vector<std::uint32_t>{0, 1, 2}, glm::mat4(1.0f), out, error));
    EXPECT_NE(error.find("vertex 2"), std::string::npos) << error;
    EXPECT_FALSE(NavGeometry::AppendIndexed(verts, std::vector<std::uint32_t>{0, 1, 3}, glm::mat4(1.0f), out, error));
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    // Neither failed call added anything, not even the valid part of its input.
    EXPECT_EQ(out.size(), 1u);
}
