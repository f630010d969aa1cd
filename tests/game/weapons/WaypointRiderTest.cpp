/*
 * Checks how a rider travels along a path object whose children are its points, and what happens
 * at the end of the path or without one. The rider finds the path by itself: the cases only create
 * it in the scene, run time, and read the rider's position, _waypoints and _targetWaypoint.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/MeshRenderer.h"
#include "game/weapons/WS_Waypoint.h"
#include "game/weapons/WS_WaypointManager.h"
#include "game/weapons/WS_WaypointRider.h"
#include "tests/game/weapons/WeaponSceneFixture.h"

using game::WS_WaypointRider;

namespace {

struct WaypointRiderTest : ::testing::Test, wsscene::WeaponScene {
    // The points are visited in the order they are added as children. The renderer stands for the
    // visible marker that a waypoint hides.
    engine::GameObject* Path(const std::vector<glm::vec3>& points) {
        engine::GameObject* path = Object("Waypoints");
        for (size_t i = 0; i < points.size(); ++i) {
            engine::GameObject* p = Object("P" + std::to_string(i), points[i]);
            p->transform().SetParent(&path->transform());
            p->AddComponent<engine::MeshRenderer>();
            p->AddComponent<game::WS_Waypoint>();
        }
        return path;
    }
    WS_WaypointRider* Rider(glm::vec3 at = glm::vec3(0.0f)) {
        return Object("Rider", at)->AddComponent<WS_WaypointRider>();
    }
};

TEST_F(WaypointRiderTest, VisitsThePointsInOrderAndIsDestroyedOnTheLast) {
    engine::GameObject* path = Path({{0, 0, 3}, {3, 0, 3}, {3, 0, 0}});
    WS_WaypointRider* rider = Rider();
    // The rider is destroyed during the loop, which would leave the raw pointer dangling. The
    // handle turns false instead, so "body" is tested before each use of "rider" there.
    engine::Handle<engine::GameObject> body = &rider->gameObject();
    rider->movementSpeed = 6;
    Frame();
    EXPECT_EQ(rider->_waypoints.get(), path);
    // Order: heading for the first point, then the second, then the third.
    std::vector<int> visited{rider->_targetWaypoint};
    // The path is 9 units long, 1.5 s at speed 6. The limit of 300 frames ends the loop if the
    // rider never arrives.
    for (int i = 0; i < 300 && body; ++i) {
        Frame();
        if (body && visited.back() != rider->_targetWaypoint) visited.push_back(rider->_targetWaypoint);
        // The second leg runs from (0, 0, 3) to (3, 0, 3), so z must stay near 3 if the rider goes
        // straight and does not cut the corner.
        if (body && rider->_targetWaypoint == 1) EXPECT_NEAR(body->transform().position().z, 3.0f, 0.15f);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(body);  // reached the third point
}

TEST_F(WaypointRiderTest, MovesAtItsSpeedPerPhysicsStepAndTurnsAlongTheWay) {
    // A point 100 units off keeps the rider on its first leg for the whole second, so neither
    // arrival nor a turn disturbs the measurement.
    Path({{0, 0, 100}});
    WS_WaypointRider* rider = Rider();
    Advance(1.0);
    EXPECT_NEAR(rider->transform().position().z, 3.0f, 0.07f);  // 3 units per second
    EXPECT_GT(glm::dot(rider->transform().forward(), glm::vec3(0, 0, 1)), 0.999f);
}

TEST_F(WaypointRiderTest, WithoutPathOrPointsTheRiderStaysPut) {
    WS_WaypointRider* lone = Rider({1, 0, 1});
    Advance(1);
    EXPECT_FALSE(lone->_waypoints);
    EXPECT_EQ(lone->transform().position(), glm::vec3(1, 0, 1));

    // A path without children is still found, but it offers no target: the rider must stay put and
    // keep index 0.
    Path({});
    WS_WaypointRider* empty = Rider({2, 0, 2});
    Advance(1);
    ASSERT_TRUE(empty->_waypoints);
    EXPECT_EQ(empty->transform().position(), glm::vec3(2, 0, 2));
    EXPECT_EQ(empty->_targetWaypoint, 0);
}

TEST_F(WaypointRiderTest, MarkersHideAndTheManagerGathersThemAll) {
    engine::GameObject* path = Path({{0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
    auto* manager = Object("Manager")->AddComponent<game::WS_WaypointManager>();
    Frame();
    EXPECT_EQ(manager->Waypoints.size(), 3u);
    for (engine::Transform* p : path->transform().children())
        EXPECT_FALSE(p->gameObject().GetComponent<engine::MeshRenderer>()->enabled());
}

} // namespace
