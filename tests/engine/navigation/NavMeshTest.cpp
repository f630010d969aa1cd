/*
 * Bakes navigation meshes from small made-up levels and checks both the baking and the queries on
 * the result. The builder tests cover rejected input, slopes and rebuilding; the mesh tests cover
 * nearest points, paths, rays and the triangles for debug drawing. Expected positions follow from
 * the level's measurements and the 0.4 m agent radius, by which the walkable area stays back from
 * floor edges and walls. Tolerances leave room for the cells that the bake rounds to, so exact
 * comparison is kept for counts and statuses.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/navigation/NavGeometry.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "tests/engine/navigation/NavTestLevels.h"

using namespace engine;
using navtest::AddFloor;
using navtest::AddWall;

TEST(NavMeshBuilder, RejectsBadInputAndKeepsThePreviousMesh) {
    NavMesh mesh = navtest::Bake(navtest::OpenFloor());
    ASSERT_TRUE(mesh.IsValid());
    // Remembered so that each failed build can be shown to leave this mesh alone.
    const int polygons = mesh.polygonCount();

    std::vector<NavTriangle> wallsOnly;
    AddWall(wallsOnly, -1, -1, 1, 1);
    // Drop the top and bottom faces so only vertical triangles remain.
    std::erase_if(wallsOnly, [](const NavTriangle& t) { return std::abs(glm::cross(t.b - t.a, t.c - t.a).y) > 0; });
    // Without this the case could fail for having no triangles, which is a different error from
    // having none to walk on.
    ASSERT_FALSE(wallsOnly.empty());

    std::vector<NavTriangle> tooSmall;
    AddFloor(tooSmall, 0, 0, 0.5f, 0.5f); // eroded away entirely by the agent radius

    std::vector<NavTriangle> notFinite = navtest::OpenFloor();
    // The error counts triangles from zero, so this one must be reported as "triangle 3".
    notFinite[3].b.y = std::numeric_limits<float>::quiet_NaN();

    // Each settings object spoils one value and keeps the defaults for the rest, so the named
    // setting is the only possible cause of the error.
    NavMeshSettings zeroCell;
    zeroCell.cellSize = 0.0f;
    NavMeshSettings vertical;
    vertical.maxSlopeDegrees = 90.0f;
    NavMeshSettings flatAgent;
    flatAgent.agentHeight = 0.15f;
    NavMeshSettings hugeTiles;
    // At the default cell size of 0.2 m this makes 1000 / 0.2 = 5000 cells along a tile side.
    hugeTiles.tileSize = 1000.0f;
    NavMeshSettings nanRadius;
    nanRadius.agentRadius = std::numeric_limits<float>::infinity();

    struct Case {
        const char* name;
        std::vector<NavTriangle> triangles;
        NavMeshSettings settings;
        const char* reason; // a word the error must contain
    };
    const std::vector<Case> cases = {
        {"empty input", {}, {}, "no input"},
        {"only walls", wallsOnly, {}, "walkable"},
        {"floor smaller than the agent", tooSmall, {}, "walkable"},
        {"NaN vertex", notFinite, {}, "triangle 3"},
        {"zero cell size", navtest::OpenFloor(), zeroCell, "cellSize"},
        {"slope of 90 degrees", navtest::OpenFloor(), vertical, "maxSlopeDegrees"},
        {"agent shorter than 3 cells", navtest::OpenFloor(), flatAgent, "agentHeight"},
        {"tile of 5000 cells", navtest::OpenFloor(), hugeTiles, "tileSize"},
        {"infinite radius", navtest::OpenFloor(), nanRadius, "non-finite"},
    };
    // All cases build into the same mesh, so damage done by one of them would also show in the
    // checks of those that follow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(NavMeshBuilder::Build(c.triangles, c.settings, mesh, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(mesh.IsValid());
        EXPECT_EQ(mesh.polygonCount(), polygons);
    }
    // The kept mesh must still answer queries, not just report the old polygon count.
    std::vector<glm::vec3> corners;
    EXPECT_EQ(mesh.FindPath({-5, 0, 0}, {5, 0, 0}, corners), NavPathStatus::Complete);
}

TEST(NavMeshBuilder, IndexedInputIsCheckedBeforeBaking) {
    const std::vector<glm::vec3> quad = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    NavMesh mesh;
    std::string error;
    // Two upward-facing triangles that share the diagonal from corner 0 to corner 2 form a 10 x 10
    // m floor.
    EXPECT_TRUE(NavMeshBuilder::Build(quad, std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2}, {}, mesh, error)) << error;

    NavMesh untouched;
    // Four vertices allow indices 0 to 3, so 4 is the first bad one. The next call has a valid
    // range but only two indices, which make no whole triangle.
    EXPECT_FALSE(NavMeshBuilder::Build(quad, std::vector<std::uint32_t>{0, 2, 4}, {}, untouched, error));
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    EXPECT_FALSE(NavMeshBuilder::Build(quad, std::vector<std::uint32_t>{0, 2}, {}, untouched, error));
    EXPECT_NE(error.find("multiple of 3"), std::string::npos) << error;
    EXPECT_FALSE(untouched.IsValid());
}

TEST(NavMeshBuilder, WalkabilityFollowsSlopeWhicheverWayTrianglesWind) {
    struct Case {
        float slopeDegrees;
        bool flipWinding;
        bool walkable;
    };
    // The limit in the default settings lies between 30 and 60 degrees, and the winding must not
    // change the outcome for any slope.
    const Case cases[] = {{0, false, true}, {0, true, true}, {30, false, true}, {30, true, true},
                          {60, false, false}, {60, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slope " + std::to_string(c.slopeDegrees) + (c.flipWinding ? " flipped" : ""));
        // A lone 6 m long ramp rising along +x from (10, 0), next to a floor that keeps the bake non-empty.
        std::vector<NavTriangle> tris;
        AddFloor(tris, -10, -3, 0, 3);
        // The ramp keeps its 6 m length at every angle: at 30 degrees it runs 5.2 m and rises 3 m,
        // at 60 degrees the two swap.
        const float run = 6.0f * std::cos(glm::radians(c.slopeDegrees));
        const float rise = 6.0f * std::sin(glm::radians(c.slopeDegrees));
        const glm::vec3 p0{10, 0, -3}, p1{10 + run, rise, -3}, p2{10 + run, rise, 3}, p3{10, 0, 3};
        // This order gives normals that point down, the other branch normals that point up.
        if (c.flipWinding) {
            tris.push_back({p0, p1, p2});
            tris.push_back({p0, p2, p3});
        } else {
            tris.push_back({p0, p2, p1});
            tris.push_back({p0, p3, p2});
        }
        NavMesh mesh = navtest::Bake(tris);
        const glm::vec3 middle{10 + run * 0.5f, rise * 0.5f, 0};
        glm::vec3 hit;
        // The floor ends at x = 0, more than ten metres away, so within 0.3 m only the ramp itself
        // can supply a point.
        EXPECT_EQ(mesh.SamplePosition(middle, 0.3f, hit), c.walkable);
    }
}

TEST(NavMeshBuilder, RebuildingReplacesTheMesh) {
    std::vector<NavTriangle> first, second;
    // The two floors lie 20 m apart, so neither query below can be answered by the other floor.
    AddFloor(first, -10, -10, 0, 10);
    AddFloor(second, 20, -10, 30, 10);
    NavMesh mesh = navtest::Bake(first);
    std::string error;
    ASSERT_TRUE(NavMeshBuilder::Build(second, {}, mesh, error)) << error;
    glm::vec3 hit;
    // Ground from the first bake must be gone, which shows that a rebuild does not add to the old
    // mesh.
    EXPECT_FALSE(mesh.SamplePosition({-5, 0, 0}, 0.5f, hit));
    EXPECT_TRUE(mesh.SamplePosition({25, 0, 0}, 0.5f, hit));
}

TEST(NavMesh, SamplePositionFindsTheNearestPointWithinReach) {
    NavMesh mesh = navtest::Bake(navtest::OpenFloor(5.0f));
    struct Case {
        glm::vec3 query;
        float maxDistance;
        bool found;
        glm::vec3 expected;
    };
    const float edge = 5.0f - 0.4f; // floor edge pulled in by the agent radius
    // The query at z = 7 is 2.4 m from the walkable edge at 4.6, so a reach of 1 m finds nothing
    // and 3 m finds the edge. The last two rows check that NaN and huge coordinates are answered
    // with a plain miss.
    const Case cases[] = {
        {{1, 0.5f, 2}, 1.0f, true, {1, 0, 2}},
        {{1, -0.3f, 2}, 1.0f, true, {1, 0, 2}},
        {{0, 0, 7}, 1.0f, false, {}},
        {{0, 0, 7}, 3.0f, true, {0, 0, edge}},
        {{0, 5, 0}, 1.0f, false, {}},
        {{0, std::numeric_limits<float>::quiet_NaN(), 0}, 1.0f, false, {}},
        {{1e30f, 0, 0}, 1e3f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.query.x << "," << c.query.y << "," << c.query.z);
        // Starts far from every expected point, so a call that reports success without writing the
        // result fails the checks below.
        glm::vec3 hit{-99.0f};
        ASSERT_EQ(mesh.SamplePosition(c.query, c.maxDistance, hit), c.found);
        if (!c.found) continue;
        EXPECT_NEAR(hit.x, c.expected.x, 0.2f);
        EXPECT_NEAR(hit.y, c.expected.y, 0.15f);
        EXPECT_NEAR(hit.z, c.expected.z, 0.2f);
    }
}

TEST(NavMesh, PathOnOpenFloorIsStraight) {
    NavMesh mesh = navtest::Bake(navtest::OpenFloor());
    std::vector<glm::vec3> corners;
    // The start floats 0.3 m above the floor and must be brought down to it, while x and z stay as
    // given.
    ASSERT_EQ(mesh.FindPath({-8, 0.3f, -7}, {6, 0, 8}, corners), NavPathStatus::Complete);
    // Just the start and the end: polygon borders crossed on the way must not add corners.
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_NEAR(corners[0].x, -8, 1e-3f);
    EXPECT_NEAR(corners[0].z, -7, 1e-3f);
    EXPECT_NEAR(corners[0].y, 0, 0.15f);
    EXPECT_NEAR(corners[1].x, 6, 1e-3f);
    EXPECT_NEAR(corners[1].z, 8, 1e-3f);
}

TEST(NavMesh, PathGoesAroundAWall) {
    std::vector<NavTriangle> tris = navtest::OpenFloor();
    const navtest::Rect wall = AddWall(tris, -4, -0.2f, 4, 0.2f);
    NavMesh mesh = navtest::Bake(tris);

    // The straight line between these points passes through the middle of the 8 m long wall, so
    // the path has to go round one end.
    const glm::vec3 start{0.5f, 0, -5}, end{-0.5f, 0, 5};
    std::vector<glm::vec3> corners;
    ASSERT_EQ(mesh.FindPath(start, end, corners), NavPathStatus::Complete);
    ASSERT_GT(corners.size(), 2u);
    // The direct distance is about 10.05 m, so the path must be longer than 11.05 m.
    EXPECT_GT(navtest::PathLength(corners), glm::distance(start, end) + 1.0f);
    EXPECT_NEAR(glm::distance(corners.back(), end), 0.0f, 0.15f);
    for (size_t i = 0; i < corners.size(); ++i) {
        SCOPED_TRACE(i);
        // Tested with 0.3 m, a little less than the 0.4 m radius, to allow for rounding to cells.
        EXPECT_FALSE(wall.Contains(corners[i], 0.3f)); // corners keep the agent radius from the wall
        if (i > 0) {
            // Corners clear of the wall are not enough, since the leg between two of them could
            // still cut through it.
            EXPECT_FALSE(navtest::SegmentCrosses(corners[i - 1], corners[i], wall));
        }
    }
}

TEST(NavMesh, UnreachableOrOffMeshDestinationGivesPartialPathToClosestPoint) {
    std::vector<NavTriangle> tris;
    AddFloor(tris, -5, -5, 5, 5);
    AddFloor(tris, 9, -5, 13, 5); // an island with no way onto it
    NavMesh mesh = navtest::Bake(tris);
    // The walkable area of the first floor ends at 4.6, and partial paths towards targets outside
    // it stop there.
    const float edge = 5.0f - 0.4f;

    struct Case {
        const char* name;
        glm::vec3 target;
        NavPathStatus status;
        glm::vec3 end;
    };
    // The status depends on how far the target is from the mesh. A target at x = 5.3 is 0.7 m past
    // the edge and counts as reached, while the others end at the closest point that can be
    // reached: from (11, 0, 2) that is x = 4.6 at the same z.
    const Case cases[] = {
        {"on the island", {11, 0, 2}, NavPathStatus::Partial, {edge, 0, 2}},
        {"beyond the search box", {-1, 1, 12}, NavPathStatus::Partial, {-1, 0, edge}},
        {"far off the mesh", {0, 0, 100}, NavPathStatus::Partial, {0, 0, edge}},
        {"just past the edge", {5.3f, 0, -1}, NavPathStatus::Complete, {edge, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<glm::vec3> corners;
        ASSERT_EQ(mesh.FindPath({0, 0, 0}, c.target, corners), c.status);
        ASSERT_FALSE(corners.empty());
        for (const glm::vec3& p : corners) EXPECT_TRUE(navtest::IsFinite(p));
        EXPECT_NEAR(corners.back().x, c.end.x, 0.25f);
        EXPECT_NEAR(corners.back().z, c.end.z, 0.25f);
        EXPECT_NEAR(corners.back().y, c.end.y, 0.15f);
    }

    // Filled beforehand to show that a failed search clears the caller's list instead of leaving
    // an old path in it.
    std::vector<glm::vec3> corners{{1, 2, 3}};
    EXPECT_EQ(mesh.FindPath({0, 0, 30}, {0, 0, 0}, corners), NavPathStatus::Invalid); // start off the mesh
    EXPECT_TRUE(corners.empty());
    // A mesh that was never baked answers in the same way and does not need a check by the caller
    // first.
    EXPECT_EQ(NavMesh().FindPath({0, 0, 0}, {1, 0, 0}, corners), NavPathStatus::Invalid);
}

TEST(NavMesh, BadPositionsGetNoPathNoPointAndNoHit) {
    NavMesh mesh = navtest::Bake(navtest::OpenFloor(5.0f));
    for (const navtest::BadPosition& bad : navtest::kBadPositions) {
        // Places the bad value on one axis at a time, so a check that forgets one coordinate is
        // caught.
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(std::string(bad.name) + " on axis " + std::to_string(axis));
            const glm::vec3 p = navtest::OnAxis(bad.value, axis);
            EXPECT_FALSE(mesh.InReach(p));
            std::vector<glm::vec3> corners{{1, 2, 3}};
            EXPECT_EQ(mesh.FindPath({0, 0, 0}, p, corners), NavPathStatus::Invalid);
            EXPECT_TRUE(corners.empty());
            EXPECT_EQ(mesh.FindPath(p, {1, 0, 1}, corners), NavPathStatus::Invalid);
            // The sentinel must survive both lookups, because a failed search may not write its
            // output.
            glm::vec3 point{7.0f};
            EXPECT_EQ(mesh.FindNearestPolyAnywhere(p, point), 0u);
            EXPECT_FALSE(mesh.SamplePosition(p, 1e30f, point));
            EXPECT_EQ(point, glm::vec3(7.0f));
            // From the middle of the floor towards it: the edge of the floor stops the ray
            // (rays walk the surface, so one straight up or down is never blocked).
            NavRaycastHit hit;
            // A non-finite target counts as a hit on every axis. A finite one counts on x and z,
            // where the floor ends, but not on y, where the ray has no sideways movement.
            EXPECT_EQ(mesh.Raycast({0, 0, 0}, p, hit), axis != 1 || !bad.finite);
            // Even with a bad target the reported position has to be usable, so it must be finite
            // and within the floor.
            EXPECT_TRUE(navtest::IsFinite(hit.position));
            EXPECT_LE(std::abs(hit.position.x), 5.0f);
            EXPECT_LE(std::abs(hit.position.z), 5.0f);
            // A start that is off the mesh is reported as blocked, so callers do not take it for a
            // clear line.
            EXPECT_TRUE(mesh.Raycast(p, {0, 0, 0}, hit));
        }
    }
    // Within reach a far destination still gets a partial path to the nearest edge,
    // and a huge search box around a point on the mesh still finds it.
    std::vector<glm::vec3> corners;
    // At nine tenths of the limit the target is far away but still accepted, in contrast to the
    // bad positions above.
    EXPECT_EQ(mesh.FindPath({0, 0, 0}, {0, 0, 0.9f * NavMesh::kMaxReach}, corners), NavPathStatus::Partial);
    ASSERT_FALSE(corners.empty());
    EXPECT_NEAR(corners.back().z, 5.0f - 0.4f, 0.25f);
    glm::vec3 point;
    EXPECT_TRUE(mesh.SamplePosition({1, 0, 1}, 1e30f, point));
    EXPECT_NEAR(point.x, 1.0f, 0.05f);
}

TEST(NavMesh, PathsCrossTileBorders) {
    // 60 x 60 m with 8 m tiles; a wall near the middle of a tile row forces a detour.
    std::vector<NavTriangle> tris = navtest::OpenFloor(30.0f);
    const navtest::Rect wall = AddWall(tris, -20, 3, 25, 3.4f);
    NavMeshSettings settings;
    settings.tileSize = 8.0f;
    NavMesh mesh = navtest::Bake(tris, settings);
    // A 60 m side holds 7.5 tiles of 8 m, so there are far more than 20 tiles and the paths below
    // really cross borders.
    EXPECT_GT(mesh.tileCount(), 20);

    std::vector<glm::vec3> corners;
    ASSERT_EQ(mesh.FindPath({-28, 0, -28}, {27, 0, -20}, corners), NavPathStatus::Complete);
    EXPECT_EQ(corners.size(), 2u); // straight, whatever the tile seams

    // At x = 10 the wall, which spans -20 to 25, blocks the direct way from z = -10 to z = 15.
    ASSERT_EQ(mesh.FindPath({10, 0, -10}, {10, 0, 15}, corners), NavPathStatus::Complete);
    for (size_t i = 1; i < corners.size(); ++i) EXPECT_FALSE(navtest::SegmentCrosses(corners[i - 1], corners[i], wall));
    EXPECT_NEAR(glm::distance(corners.back(), glm::vec3(10, 0, 15)), 0.0f, 0.15f);
}

TEST(NavMesh, PathsAcrossATileSeamAreAsShortAsOnOneTile) {
    // Crates just south of the z = 12 seam used to leave the polygons along it as
    // slivers the length of the tile, and paths crossing there swung out through the
    // tile corner at (12, 12) and round the far side of the crates, metres longer.
    const std::vector<NavTriangle> tris = navtest::CrateRowYard();
    // The same yard is baked twice. The bake with a single tile has no seams and serves as the
    // measure for the one with four.
    NavMeshSettings tiled, single;
    tiled.tileSize = 32.0f;
    single.tileSize = 64.0f;
    NavMesh seams = navtest::Bake(tris, tiled);
    NavMesh whole = navtest::Bake(tris, single);
    ASSERT_EQ(seams.tileCount(), 4);
    ASSERT_EQ(whole.tileCount(), 1);

    // Steps through 37 positions in both directions, because a bad polygon at a seam may spoil
    // only some crossings.
    for (float x = -18.0f; x <= 18.0f; x += 1.0f) {
        for (const float fromZ : {17.0f, -17.0f}) { // crossing the seam southwards and northwards
            SCOPED_TRACE("x " + std::to_string(x) + ", from z " + std::to_string(fromZ));
            const glm::vec3 from{x, 0, fromZ}, to{x, 0, -fromZ};
            std::vector<glm::vec3> tiledPath, singlePath;
            ASSERT_EQ(seams.FindPath(from, to, tiledPath), NavPathStatus::Complete);
            ASSERT_EQ(whole.FindPath(from, to, singlePath), NavPathStatus::Complete);
            // The two bakes may split the floor differently, so up to 1 m of extra length is
            // accepted, but not a detour round the crates.
            EXPECT_LT(navtest::PathLength(tiledPath), navtest::PathLength(singlePath) + 1.0f);
            EXPECT_NEAR(glm::distance(tiledPath.back(), to), 0.0f, 0.15f);
        }
    }
}

TEST(NavMesh, SurfaceFollowsTheGroundAcrossTileSeams) {
    // A ridge along z = 0 rising 3 m; 8 m tiles put seams across it and along it.
    const float rise = 3.0f, half = 20.0f;
    const glm::vec3 a{-half, 0, -half}, b{0, rise, -half}, c{half, 0, -half};
    const glm::vec3 d{-half, 0, half}, e{0, rise, half}, f{half, 0, half};
    // These triangles all wind face down, which the bake accepts because walkability depends on
    // the slope alone.
    const std::vector<NavTriangle> tris{{a, b, e}, {a, e, d}, {b, c, f}, {b, f, e}};
    // Height of the ridge at x: 3 m at the middle, 1.5 m at 10 m to either side and 0 at the
    // edges.
    auto ground = [&](float x) { return rise * (1.0f - std::abs(x) / half); };
    NavMeshSettings settings;
    settings.tileSize = 8.0f;
    NavMesh mesh = navtest::Bake(tris, settings);
    ASSERT_GT(mesh.tileCount(), 20);

    int missed = 0;
    float worst = 0.0f;
    // Steps of 8 m from the edge at -20 give -12, -4, 4 and 12, and the values around 4 look just
    // beside a seam.
    for (const float z : {-12.0f, -4.0f, 3.9f, 4.0f, 4.1f, 6.0f, 12.0f}) { // on, beside and between seams
        for (float x = -19.0f; x <= 19.0f; x += 0.1f) {
            glm::vec3 onMesh;
            // Misses are counted apart from the height error, so a hole in the surface is not
            // hidden by good samples elsewhere.
            if (!mesh.SamplePosition({x, ground(x), z}, 0.5f, onMesh)) {
                ++missed;
                continue;
            }
            // Uses the x of the point found, not the x asked for. The nearest point may lie
            // slightly to the side, and on a slope that shift would otherwise look like a height
            // error.
            worst = std::max(worst, std::abs(onMesh.y - ground(onMesh.x)));
        }
    }
    EXPECT_EQ(missed, 0);
    EXPECT_LT(worst, 0.25f); // two cell heights: voxels and height detail
}

TEST(NavMesh, RaycastStopsAtWalls) {
    std::vector<NavTriangle> tris = navtest::OpenFloor();
    AddWall(tris, -0.2f, -4, 0.2f, 4);
    NavMesh mesh = navtest::Bake(tris);

    NavRaycastHit hit;
    // The wall ends at z = 4, so the ray at z = 6 is clear and its reported position is the target
    // itself.
    EXPECT_FALSE(mesh.Raycast({-5, 0, 6}, {5, 0, 6}, hit)); // passes beside the wall
    EXPECT_NEAR(hit.position.x, 5.0f, 1e-3f);

    ASSERT_TRUE(mesh.Raycast({-5, 0, 0}, {5, 0, 0}, hit));
    // The ray stops where the agent's centre would: the wall face at -0.2 less the 0.4 m radius
    // gives -0.6, which is 4.4 m from the start.
    EXPECT_NEAR(hit.position.x, -0.2f - 0.4f, 0.25f);
    EXPECT_NEAR(hit.position.z, 0.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 5.0f - 0.6f, 0.25f);
    EXPECT_LT(hit.normal.x, -0.9f); // the edge faces back towards the start
}

TEST(NavMesh, DebugTrianglesCoverTheWalkableArea) {
    NavMesh mesh = navtest::Bake(navtest::OpenFloor(5.0f));
    std::vector<NavTriangle> tris;
    mesh.CollectTriangles(tris);
    ASSERT_FALSE(tris.empty());
    float area = 0.0f;
    // Half the length of the cross product is a triangle's area, so gaps or overlaps in the mesh
    // would show in the sum.
    for (const NavTriangle& t : tris) area += 0.5f * glm::length(glm::cross(t.b - t.a, t.c - t.a));
    // The 10 m floor loses 0.4 m on each side, leaving 9.2 m and an area of about 84.6 square
    // metres. The tolerance is the rim length of 36.8 m times one 0.2 m cell, about 7.4.
    const float side = 10.0f - 2 * 0.4f;
    EXPECT_NEAR(area, side * side, side * 4 * 0.2f); // within one cell along the rim
}
