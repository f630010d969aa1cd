/*
 * Drives a NavigationSystem through its public calls on small levels baked from boxes, and checks
 * what agents do over time. A typical test bakes a mesh, adds agents, gives them destinations and
 * then steps the system at a fixed rate, comparing positions, velocities and remaining distances
 * with values worked out from the level's geometry. Tests build their own systems, so no agents or
 * meshes carry over between them. RunUntilSettled is the usual stepping loop, and its callback is
 * where rules that must hold during the walk, not just at its end, are checked. Plain Update loops
 * are used where the exact number of steps matters.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/navigation/NavigationSystem.h"
#include "tests/engine/navigation/NavTestLevels.h"

using namespace engine;
using navtest::AddFloor;
using navtest::AddWall;

namespace {

// Sixty steps a second. Per-step bounds below are built from this: at 3.5 m/s an agent may cover
// about 0.058 m in one step, and at 8 m/s² its velocity may change by about 0.133 m/s.
constexpr float kDt = 1.0f / 60.0f;

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, not the
// calling test, which carries on with whatever state the system is in.
void BuildOrFail(NavigationSystem& nav, const std::vector<NavTriangle>& tris) {
    std::string error;
    ASSERT_TRUE(nav.BuildNavMesh(tris, {}, error)) << error;
}

// Steps until every listed agent has stopped with no velocity, or the time runs out.
// onStep sees the system after every step.
float RunUntilSettled(NavigationSystem& nav, const std::vector<NavAgentId>& ids, float maxSeconds,
                      const std::function<void()>& onStep = {}) {
    float t = 0.0f;
    // Counts still steps in a row. Agents also have zero velocity at moments when they are not
    // finished, so one still step is not enough to call them settled.
    int stillFrames = 0;
    while (t < maxSeconds && stillFrames < 10) {
        nav.Update(kDt);
        t += kDt;
        if (onStep) onStep();
        bool still = true;
        // A NaN velocity compares false here, so it counts as moving and the loop runs until
        // maxSeconds. With an empty id list every step counts as still and the loop ends after
        // ten.
        for (NavAgentId id : ids) still = still && glm::length(nav.GetVelocity(id)) < 1e-5f;
        stillFrames = still ? stillFrames + 1 : 0;
    }
    // Simulated seconds, including the ten still steps (about 0.17 s). A timeout returns normally
    // too, so callers have to check positions or paths to know that an agent arrived.
    return t;
}

// Leaves height out, because the mesh surface may lie a little above or below the floor the
// targets are given on; the tests allow up to 0.15 m for that.
float Distance2D(const glm::vec3& a, const glm::vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

} // namespace

TEST(NavigationSystem, AgentWalksToDestinationAndArrives) {
    NavigationSystem nav;
    BuildOrFail(nav, navtest::OpenFloor());
    const NavAgentId id = nav.AddAgent({-8, 0.5f, 0});
    ASSERT_FALSE(id.IsNull());
    EXPECT_NEAR(nav.GetPosition(id).y, 0.0f, 0.15f); // snapped down onto the floor
    EXPECT_FALSE(nav.HasPath(id));
    EXPECT_EQ(nav.GetRemainingDistance(id), 0.0f);

    const glm::vec3 target{7, 0, 3};
    // The path is planned inside this call: path, status and remaining distance are all checked
    // before the first Update.
    ASSERT_TRUE(nav.SetDestination(id, target));
    EXPECT_TRUE(nav.HasPath(id));
    EXPECT_FALSE(nav.IsPathPending(id));
    EXPECT_EQ(nav.GetPathStatus(id), NavPathStatus::Complete);
    EXPECT_EQ(nav.GetDestination(id), target);
    EXPECT_NEAR(nav.GetRemainingDistance(id), Distance2D(nav.GetPosition(id), target), 0.05f);

    // On open floor the remaining distance is the straight distance left, and only shrinks.
    float previous = nav.GetRemainingDistance(id);
    RunUntilSettled(nav, {id}, 20.0f, [&] {
        const float remaining = nav.GetRemainingDistance(id);
        // On arrival the path is cleared and the remaining distance becomes exactly 0, while the
        // agent may still be up to 0.02 m from the target, so the comparison only makes sense
        // while a path exists.
        if (!nav.HasPath(id)) return;
        EXPECT_NEAR(remaining, Distance2D(nav.GetPosition(id), target), 0.02f);
        EXPECT_LE(remaining, previous + 1e-4f);
        previous = remaining;
    });
    EXPECT_LT(Distance2D(nav.GetPosition(id), target), 0.02f);
    EXPECT_FALSE(nav.HasPath(id));
    EXPECT_EQ(nav.GetRemainingDistance(id), 0.0f);
    EXPECT_EQ(nav.GetVelocity(id), glm::vec3(0.0f));
    EXPECT_EQ(nav.GetDesiredVelocity(id), glm::vec3(0.0f));
}

TEST(NavigationSystem, RemainingDistanceCoversEveryCornerOfAWindingPath) {
    // Four staggered walls make a slalom with many more corners than are steered by at once.
    std::vector<NavTriangle> tris;
    // The floor is 10 m deep and each wall leaves a 3 m gap, by turns at the +z and the -z edge,
    // so the agent has to swing from side to side four times to get from x = -13 to x = 13.
    AddFloor(tris, -15, -5, 15, 5);
    AddWall(tris, -9.2f, -5, -8.8f, 2);
    AddWall(tris, -3.2f, -2, -2.8f, 5);
    AddWall(tris, 2.8f, -5, 3.2f, 2);
    AddWall(tris, 8.8f, -2, 9.2f, 5);
    NavigationSystem nav;
    BuildOrFail(nav, tris);
    NavAgentParams params;
    params.obstacleAvoidance = false;
    const NavAgentId id = nav.AddAgent({-13, 0, 0}, params);
    const glm::vec3 target{13, 0, 0};
    ASSERT_TRUE(nav.SetDestination(id, target));
    // The corner list includes the start and the end (a straight path has two), so eight means at
    // least six bends. With fewer, the test would not show that the far corners are counted.
    ASSERT_GE(nav.GetPathCorners(id).size(), 8u);

    float previous = nav.GetRemainingDistance(id);
    int steps = 0;
    RunUntilSettled(nav, {id}, 60.0f, [&] {
        // The counter only advances while a path exists, because the first condition
        // short-circuits. Every fifth such step is checked, each time against a newly planned
        // path.
        if (!nav.HasPath(id) || ++steps % 5 != 0) return;
        const float remaining = nav.GetRemainingDistance(id);
        const std::vector<glm::vec3> corners = nav.GetPathCorners(id);
        EXPECT_NEAR(glm::distance(corners.back(), target), 0.0f, 0.15f);
        EXPECT_NEAR(remaining, navtest::PathLength(corners), 1e-3f);
        // A path planned from scratch at the current position is an independent reference: the
        // followed path could agree with its own corner list and still have drifted from the real
        // route.
        std::vector<glm::vec3> fresh;
        ASSERT_EQ(nav.CalculatePath(id, target, fresh), NavPathStatus::Complete);
        EXPECT_NEAR(remaining, navtest::PathLength(fresh), 0.05f);
        EXPECT_LE(remaining, previous + 1e-3f);
        previous = remaining;
    });
    EXPECT_LT(Distance2D(nav.GetPosition(id), target), 0.02f);
}

TEST(NavigationSystem, SpeedAndAccelerationLimitsHoldAlongATurningPath) {
    std::vector<NavTriangle> tris = navtest::OpenFloor();
    // The wall spans x = -4 to 4 across the straight line from z = -6 to z = 6, so the agent must
    // go round one end and turn at speed.
    AddWall(tris, -4, -0.2f, 4, 0.2f);
    struct Case {
        float speed, acceleration;
    };
    for (const Case c : {Case{3.5f, 8.0f}, Case{2.0f, 3.0f}, Case{7.0f, 40.0f}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " acceleration " << c.acceleration);
        NavigationSystem nav;
        BuildOrFail(nav, tris);
        NavAgentParams params;
        params.speed = c.speed;
        params.acceleration = c.acceleration;
        const NavAgentId id = nav.AddAgent({0.5f, 0, -6}, params);
        ASSERT_TRUE(nav.SetDestination(id, {-0.5f, 0, 6}));

        glm::vec3 lastPosition = nav.GetPosition(id), lastVelocity{0.0f};
        float topSpeed = 0.0f;
        RunUntilSettled(nav, {id}, 30.0f, [&] {
            const glm::vec3 p = nav.GetPosition(id), v = nav.GetVelocity(id);
            ASSERT_TRUE(navtest::IsFinite(p) && navtest::IsFinite(v));
            EXPECT_LE(glm::length(v), c.speed + 1e-4f);
            // This is the length of the vector difference, so turning uses up acceleration as well
            // as speeding up does. At 2 m/s and 3 m/s² a right-angle turn changes velocity by
            // about 2.83 m/s and has to be spread over some 0.94 s.
            EXPECT_LE(glm::length(v - lastVelocity), c.acceleration * kDt + 1e-4f);
            // Measured from positions rather than from the reported velocity, so a jump that the
            // velocity does not show, such as a snap at a corner, is caught as well.
            EXPECT_LE(Distance2D(p, lastPosition), c.speed * kDt + 1e-4f);
            topSpeed = std::max(topSpeed, glm::length(v));
            lastPosition = p;
            lastVelocity = v;
        });
        EXPECT_GT(topSpeed, c.speed * 0.99f); // the limits were actually reached
        EXPECT_LT(Distance2D(nav.GetPosition(id), {-0.5f, 0, 6}), 0.02f);
    }
}

TEST(NavigationSystem, StopsWithinStoppingDistance) {
    struct Case {
        float stoppingDistance;
        bool autoBraking;
    };
    // Both stopping distances are run with and without braking, since the two settings together
    // decide where an agent may come to rest.
    for (const Case c : {Case{0, true}, Case{1.5f, true}, Case{0, false}, Case{1.5f, false}}) {
        // Destinations a fraction of a step apart, so that some final step would overrun.
        for (const float offset : {0.0f, 0.02f, 0.04f}) {
            SCOPED_TRACE(testing::Message() << "stopping " << c.stoppingDistance << " braking " << c.autoBraking
                                            << " offset " << offset);
            NavigationSystem nav;
            BuildOrFail(nav, navtest::OpenFloor());
            NavAgentParams params;
            params.stoppingDistance = c.stoppingDistance;
            params.autoBraking = c.autoBraking;
            const NavAgentId id = nav.AddAgent({-8, 0, 0}, params);
            const glm::vec3 target{8 + offset, 0, 0};
            ASSERT_TRUE(nav.SetDestination(id, target));
            // Never past the destination; braking agents not even past the stop point.
            const float furthest = target.x - (c.autoBraking ? c.stoppingDistance : 0.0f) + 0.011f;
            RunUntilSettled(nav, {id}, 20.0f, [&] { EXPECT_LE(nav.GetPosition(id).x, furthest); });

            const float left = Distance2D(nav.GetPosition(id), target);
            EXPECT_LE(left, c.stoppingDistance + 0.011f);
            // An agent that does not brake can enter the stopping radius at full speed and be up
            // to one step inside it when it halts. For a stopping distance of 0 the bound is
            // negative and holds trivially.
            EXPECT_GE(left, c.stoppingDistance - params.speed * kDt - 0.011f);
            EXPECT_EQ(nav.GetVelocity(id), glm::vec3(0.0f));
            EXPECT_LE(nav.GetRemainingDistance(id), c.stoppingDistance + 0.011f);
            // Holding within a stopping distance keeps the path; reaching the end clears it.
            EXPECT_EQ(nav.HasPath(id), c.stoppingDistance > 0.0f);

            // It stays put once arrived.
            const glm::vec3 settled = nav.GetPosition(id);
            // Half a second of further steps, followed by an exact comparison: a holding agent
            // must not creep, not even by rounding.
            for (int i = 0; i < 30; ++i) nav.Update(kDt);
            EXPECT_EQ(nav.GetPosition(id), settled);
        }
    }
}

TEST(NavigationSystem, IsStoppedFreezesTheAgentAndResumes) {
    NavigationSystem nav;
    BuildOrFail(nav, navtest::OpenFloor());
    const NavAgentId id = nav.AddAgent({-8, 0, 0});
    ASSERT_TRUE(nav.SetDestination(id, {8, 0, 0}));
    for (int i = 0; i < 60; ++i) nav.Update(kDt);
    // Makes sure the agent is really under way; stopping one that never moved would prove nothing.
    ASSERT_GT(glm::length(nav.GetVelocity(id)), 1.0f);

    ASSERT_TRUE(nav.SetStopped(id, true));
    EXPECT_TRUE(nav.IsStopped(id));
    // Taken right after SetStopped and compared exactly later, so there is no braking glide: the
    // agent stands from the very next step. This differs from ResetPath, which slows down at the
    // acceleration limit.
    const glm::vec3 frozen = nav.GetPosition(id);
    const float remaining = nav.GetRemainingDistance(id);
    for (int i = 0; i < 120; ++i) nav.Update(kDt);
    EXPECT_EQ(nav.GetPosition(id), frozen);
    EXPECT_EQ(nav.GetVelocity(id), glm::vec3(0.0f));
    EXPECT_TRUE(nav.HasPath(id));
    EXPECT_EQ(nav.GetRemainingDistance(id), remaining);

    // No new SetDestination is needed. The kept path is taken up again, and the first step already
    // moves the agent.
    ASSERT_TRUE(nav.SetStopped(id, false));
    nav.Update(kDt);
    EXPECT_GT(nav.GetPosition(id).x, frozen.x);
    RunUntilSettled(nav, {id}, 20.0f);
    EXPECT_LT(Distance2D(nav.GetPosition(id), {8, 0, 0}), 0.02f);
}

TEST(NavigationSystem, ResetPathBrakesToAHalt) {
    NavigationSystem nav;
    BuildOrFail(nav, navtest::OpenFloor());
    const NavAgentId id = nav.AddAgent({-8, 0, 0});
    ASSERT_TRUE(nav.SetDestination(id, {8, 0, 0}));
    for (int i = 0; i < 60; ++i) nav.Update(kDt);
    ASSERT_TRUE(nav.ResetPath(id));
    EXPECT_FALSE(nav.HasPath(id));
    EXPECT_EQ(nav.GetRemainingDistance(id), 0.0f);
    const float speed = glm::length(nav.GetVelocity(id));
    nav.Update(kDt);
    // 8.0 is the default acceleration, so one step takes about 0.133 m/s off the speed. A change
    // of that default has to be made here too.
    EXPECT_NEAR(glm::length(nav.GetVelocity(id)), speed - 8.0f * kDt, 1e-3f); // decelerates, no snap
    RunUntilSettled(nav, {id}, 5.0f);
    EXPECT_LT(nav.GetPosition(id).x, 8.0f - 2.0f);
}

TEST(NavigationSystem, UnreachableDestinationStopsAtTheClosestEdge) {
    std::vector<NavTriangle> tris;
    AddFloor(tris, -5, -5, 5, 5);
    // A separate floor 4 m away, from x = 9, with nothing joining the two. The destination on it
    // lies on the mesh but cannot be reached, which still makes SetDestination succeed, with a
    // Partial status.
    AddFloor(tris, 9, -5, 13, 5);
    NavigationSystem nav;
    BuildOrFail(nav, tris);
    const NavAgentId id = nav.AddAgent({-3, 0, -3});
    const glm::vec3 island{11, 0, 2};
    ASSERT_TRUE(nav.SetDestination(id, island));
    EXPECT_EQ(nav.GetPathStatus(id), NavPathStatus::Partial);

    RunUntilSettled(nav, {id}, 20.0f, [&] {
        const glm::vec3 p = nav.GetPosition(id);
        ASSERT_TRUE(navtest::IsFinite(p) && navtest::IsFinite(nav.GetVelocity(id)));
        glm::vec3 onMesh;
        // Checked after every step, so the agent may not leave the mesh by more than 0.05 m even
        // while it runs up to the edge.
        EXPECT_TRUE(nav.navMesh()->SamplePosition(p, 0.05f, onMesh)) << p.x << "," << p.y << "," << p.z;
    });
    const glm::vec3 p = nav.GetPosition(id);
    // The walkable mesh ends about 0.4 m inside the floor's edge at x = 5, so the closest
    // reachable point to the island at (11, 2) is near (4.6, 2).
    EXPECT_NEAR(p.x, 5.0f - 0.4f, 0.15f);
    EXPECT_NEAR(p.z, 2.0f, 0.15f);
    EXPECT_EQ(nav.GetVelocity(id), glm::vec3(0.0f));
    // The destination stays the point that was asked for, not the edge point where the agent had
    // to stop.
    EXPECT_EQ(nav.GetDestination(id), island);
    EXPECT_EQ(nav.GetPathStatus(id), NavPathStatus::Partial);
}

TEST(NavigationSystem, AgentsOffTheMeshArePlacedOnItAndFlagged) {
    NavigationSystem nav;
    const NavAgentId early = nav.AddAgent({1, 0, 1}); // before any mesh exists
    ASSERT_FALSE(early.IsNull());
    EXPECT_FALSE(nav.IsOnNavMesh(early));
    // Without a mesh the agent exists and keeps its position, but it cannot be given a destination
    // and Update leaves it where it is.
    EXPECT_FALSE(nav.SetDestination(early, {2, 0, 2}));
    nav.Update(kDt);
    EXPECT_EQ(nav.GetPosition(early), glm::vec3(1, 0, 1));

    // Baking also places agents that were added earlier. This one stands over the new floor, so it
    // is not flagged as placed off the mesh.
    BuildOrFail(nav, navtest::OpenFloor(5.0f));
    EXPECT_TRUE(nav.IsOnNavMesh(early));
    EXPECT_FALSE(nav.WasPlacedOffMesh(early));

    // 25 m beyond the floor's edge: the agent is moved to the nearest point of the mesh, about z =
    // 4.6, and flagged, but is fully usable afterwards.
    const NavAgentId far = nav.AddAgent({0, 3, 30});
    EXPECT_TRUE(nav.IsOnNavMesh(far));
    EXPECT_TRUE(nav.WasPlacedOffMesh(far));
    EXPECT_NEAR(nav.GetPosition(far).z, 5.0f - 0.4f, 0.2f);
    EXPECT_NEAR(nav.GetPosition(far).y, 0.0f, 0.15f);
    EXPECT_TRUE(nav.SetDestination(far, {0, 0, 0}));

    // False means the agent did not land where it was sent, not that nothing happened: it now
    // stands at the mesh edge near x = 4.6. A later warp onto the mesh clears the flag.
    EXPECT_FALSE(nav.Warp(far, {40, 0, 0}));
    EXPECT_TRUE(nav.WasPlacedOffMesh(far));
    EXPECT_NEAR(nav.GetPosition(far).x, 5.0f - 0.4f, 0.2f);
    EXPECT_TRUE(nav.Warp(far, {1, 0, -2}));
    EXPECT_FALSE(nav.WasPlacedOffMesh(far));

    NavAgentParams bad;
    bad.speed = -1.0f;
    EXPECT_TRUE(nav.AddAgent({0, 0, 0}, bad).IsNull());
    EXPECT_TRUE(nav.AddAgent({0, std::numeric_limits<float>::infinity(), 0}).IsNull());
    // Refused agents take up no place in the count; only the early and the far one remain.
    EXPECT_EQ(nav.agentCount(), 2);
}

TEST(NavigationSystem, BadPositionsNeitherPlaceNorMoveNorPlanAnAgent) {
    for (const navtest::BadPosition& bad : navtest::kBadPositions) {
        for (int axis = 0; axis < 3; ++axis) {
            SCOPED_TRACE(std::string(bad.name) + " on axis " + std::to_string(axis));
            const glm::vec3 p = navtest::OnAxis(bad.value, axis);
            NavigationSystem nav;
            // Added before the bake: placing it on the new mesh must not search from there.
            const NavAgentId early = nav.AddAgent(p);
            // Only non-finite positions are refused outright. A finite one, however far out, gives
            // a valid agent that stays off the mesh after the bake and accepts no destination.
            EXPECT_EQ(early.IsNull(), !bad.finite);
            BuildOrFail(nav, navtest::OpenFloor(5.0f));
            if (!early.IsNull()) {
                EXPECT_FALSE(nav.IsOnNavMesh(early));
                EXPECT_FALSE(nav.SetDestination(early, {0, 0, 0}));
            }

            const NavAgentId id = nav.AddAgent({-2, 0, -2});
            ASSERT_TRUE(nav.SetDestination(id, {2, 0, 2}));
            EXPECT_FALSE(nav.SetDestination(id, p));
            EXPECT_EQ(nav.GetDestination(id), glm::vec3(2, 0, 2));  // the old destination stands
            EXPECT_TRUE(nav.HasPath(id));
            // Starts with a made-up corner, so that the empty check below proves the output is
            // cleared on failure and not merely left alone.
            std::vector<glm::vec3> corners{{1, 2, 3}};
            EXPECT_EQ(nav.CalculatePath(id, p, corners), NavPathStatus::Invalid);
            EXPECT_TRUE(corners.empty());
            EXPECT_FALSE(nav.Move(id, p));
            EXPECT_TRUE(navtest::IsFinite(nav.GetPosition(id)));

            EXPECT_FALSE(nav.Warp(id, p));
            // A finite warp takes it off the mesh where it was sent; a non-finite one changes nothing.
            EXPECT_EQ(nav.IsOnNavMesh(id), !bad.finite);
            // Off the mesh, Update must leave the agent exactly at p. After a refused non-finite
            // warp it is still on the mesh and walking, so only finiteness can be checked.
            for (int i = 0; i < 10; ++i) nav.Update(kDt);
            if (bad.finite) EXPECT_EQ(nav.GetPosition(id), p);
            else EXPECT_TRUE(navtest::IsFinite(nav.GetPosition(id)));
            // Warped back near the mesh it walks on to where it was going.
            EXPECT_TRUE(nav.Warp(id, {-2, 0, -2}));
            EXPECT_TRUE(nav.IsOnNavMesh(id));
            RunUntilSettled(nav, {id}, 10.0f);
            EXPECT_LT(Distance2D(nav.GetPosition(id), {2, 0, 2}), 0.1f);
        }
    }
}

TEST(NavigationSystem, WarpKeepsTheDestinationAndPlansAgain) {
    std::vector<NavTriangle> tris = navtest::OpenFloor();
    AddWall(tris, -4, -0.2f, 4, 0.2f);
    NavigationSystem nav;
    BuildOrFail(nav, tris);
    const NavAgentId id = nav.AddAgent({0, 0, -6});
    ASSERT_TRUE(nav.SetDestination(id, {0, 0, 6}));
    for (int i = 0; i < 30; ++i) nav.Update(kDt);
    // Puts the agent on the far side of the wall. The old route round the wall's end would be
    // wrong from here, so the path must be planned anew within this call.
    ASSERT_TRUE(nav.Warp(id, {0, 0, 3}));
    EXPECT_EQ(nav.GetVelocity(id), glm::vec3(0.0f));
    EXPECT_TRUE(nav.HasPath(id));
    EXPECT_NEAR(nav.GetRemainingDistance(id), 3.0f, 0.05f); // straight now: the wall is behind
    EXPECT_EQ(nav.GetPathCorners(id).size(), 2u);
}

TEST(NavigationSystem, RebuildKeepsAgentsAndTheirDestinations) {
    NavigationSystem nav;
    BuildOrFail(nav, navtest::OpenFloor());
    const NavAgentId walker = nav.AddAgent({-8, 0, 0});
    const NavAgentId idle = nav.AddAgent({5, 0, 7});
    const glm::vec3 target{8, 0, 0};
    ASSERT_TRUE(nav.SetDestination(walker, target));
    for (int i = 0; i < 30; ++i) nav.Update(kDt);
    const glm::vec3 idleBefore = nav.GetPosition(idle);

    // A wall appears across the walker's way.
    std::vector<NavTriangle> tris = navtest::OpenFloor();
    // Spans z = -5 to 5 on a floor reaching from -10 to 10, so the way is open round both ends.
    const navtest::Rect wall = AddWall(tris, -0.2f, -5, 0.2f, 5);
    BuildOrFail(nav, tris);
    ASSERT_TRUE(nav.IsValid(walker) && nav.IsValid(idle));
    EXPECT_TRUE(nav.HasPath(walker));
    EXPECT_EQ(nav.GetDestination(walker), target);
    // From x = -7, say, the way past the wall's end at z = 5 is at least 8.6 + 9.4 = 18 m against
    // 15 m straight. The margin of 1 m tells the new route from the old one, which led through the
    // wall.
    EXPECT_GT(nav.GetRemainingDistance(walker), Distance2D(nav.GetPosition(walker), target) + 1.0f);
    // The rebuild places agents on the new mesh again, so a small shift is allowed even for one
    // that stood still.
    EXPECT_LT(glm::distance(nav.GetPosition(idle), idleBefore), 0.15f);
    EXPECT_FALSE(nav.HasPath(idle));

    RunUntilSettled(nav, {walker}, 30.0f, [&] { EXPECT_FALSE(wall.Contains(nav.GetPosition(walker), 0.2f)); });
    EXPECT_LT(Distance2D(nav.GetPosition(walker), target), 0.02f);

    // Dropping the mesh leaves agents in place; a new mesh puts them back to work.
    ASSERT_TRUE(nav.SetDestination(walker, {-8, 0, 8}));
    // The path goes but the destination is remembered: after the next bake the walker has a path
    // again without another SetDestination.
    nav.ClearNavMesh();
    EXPECT_FALSE(nav.IsOnNavMesh(walker));
    EXPECT_FALSE(nav.HasPath(walker));
    BuildOrFail(nav, navtest::OpenFloor());
    EXPECT_TRUE(nav.HasPath(walker));
    RunUntilSettled(nav, {walker}, 30.0f);
    EXPECT_LT(Distance2D(nav.GetPosition(walker), {-8, 0, 8}), 0.02f);
}

TEST(NavigationSystem, StaleIdsDoNothing) {
    NavigationSystem nav;
    BuildOrFail(nav, navtest::OpenFloor());
    const NavAgentId stale = nav.AddAgent({-2, 0, 0});
    ASSERT_TRUE(nav.RemoveAgent(stale));
    const NavAgentId fresh = nav.AddAgent({3, 0, 3});
    ASSERT_EQ(fresh.slot, stale.slot); // the slot is reused...
    ASSERT_NE(fresh, stale);           // ...under a new generation
    const glm::vec3 freshPosition = nav.GetPosition(fresh);

    // Three kinds of dead id: one whose slot now belongs to another agent, a default one, and one
    // with a slot that was never handed out.
    for (const NavAgentId id : {stale, NavAgentId{}, NavAgentId{99, 1}}) {
        SCOPED_TRACE(testing::Message() << "slot " << id.slot << " generation " << id.generation);
        EXPECT_FALSE(nav.IsValid(id));
        EXPECT_FALSE(nav.SetDestination(id, {0, 0, 8}));
        EXPECT_FALSE(nav.Warp(id, {0, 0, 0}));
        EXPECT_FALSE(nav.Move(id, {1, 0, 0}));
        EXPECT_FALSE(nav.SetVelocity(id, {1, 0, 0}));
        EXPECT_FALSE(nav.SetStopped(id, true));
        EXPECT_FALSE(nav.SetEnabled(id, false));
        EXPECT_FALSE(nav.SetParams(id, {}));
        EXPECT_FALSE(nav.ResetPath(id));
        EXPECT_FALSE(nav.RemoveAgent(id));
        EXPECT_FALSE(nav.HasPath(id));
        EXPECT_EQ(nav.GetPosition(id), glm::vec3(0.0f));
        EXPECT_EQ(nav.GetRemainingDistance(id), 0.0f);
    }
    // One step, so that any command that had reached the new agent through the shared slot would
    // show as movement.
    nav.Update(kDt);
    EXPECT_EQ(nav.GetPosition(fresh), freshPosition);
    EXPECT_FALSE(nav.IsStopped(fresh));
    EXPECT_TRUE(nav.IsEnabled(fresh));
    EXPECT_EQ(nav.agentCount(), 1);
}

TEST(NavigationSystem, AgentsCrossTileSeamsAsFastAsOnOneTile) {
    // Agents from both sides of the z = 12 seam walk across it and past the crate row;
    // with 32 m tiles they must arrive as soon as with one 64 m tile, at the same height.
    struct Walk {
        glm::vec3 from, to;
    };
    std::vector<Walk> walks;
    // Nine values of x give 18 walks. Those from the south are shifted by 2 m, so they run along
    // other lines than those from the north and meet the crates at other places; the last, at x =
    // 18, is still on the floor.
    for (float x = -16.0f; x <= 16.0f; x += 4.0f) {
        walks.push_back({{x, 0, 17}, {x, 0, -17}});
        walks.push_back({{x + 2.0f, 0, -17}, {x + 2.0f, 0, 17}});
    }
    // A failed ASSERT inside the lambda leaves only the lambda, which is why the sizes of the
    // results are checked after both runs.
    auto run = [&](float tileSize, std::vector<float>& times, std::vector<glm::vec3>& ends) {
        NavigationSystem nav;
        NavMeshSettings settings;
        settings.tileSize = tileSize;
        std::string error;
        ASSERT_TRUE(nav.BuildNavMesh(navtest::CrateRowYard(), settings, error)) << error;
        NavAgentParams params;
        params.obstacleAvoidance = false; // each walk on its own
        std::vector<NavAgentId> ids;
        for (const Walk& w : walks) {
            ids.push_back(nav.AddAgent(w.from, params));
            ASSERT_TRUE(nav.SetDestination(ids.back(), w.to));
        }
        times.assign(walks.size(), -1.0f);
        size_t arrived = 0;
        for (float t = kDt; t < 30.0f && arrived < ids.size(); t += kDt) {
            nav.Update(kDt);
            for (size_t i = 0; i < ids.size(); ++i) {
                // A negative time marks a walk that is still under way. With no stopping distance
                // the path is cleared on arrival, so losing it is taken as the arrival time.
                if (times[i] >= 0.0f || nav.HasPath(ids[i])) continue;
                times[i] = t;
                ++arrived;
            }
        }
        for (NavAgentId id : ids) ends.push_back(nav.GetPosition(id));
    };
    std::vector<float> tiled, single;
    std::vector<glm::vec3> tiledEnds, singleEnds;
    run(32.0f, tiled, tiledEnds);
    run(64.0f, single, singleEnds);
    ASSERT_EQ(tiled.size(), walks.size());
    ASSERT_EQ(single.size(), walks.size());
    for (size_t i = 0; i < walks.size(); ++i) {
        SCOPED_TRACE("walk " + std::to_string(i));
        // Must come before the comparison: a walk that never arrived keeps -1 and would otherwise
        // pass as faster than the single tile.
        ASSERT_GT(tiled[i], 0.0f); // arrived
        EXPECT_LT(tiled[i], single[i] + 0.3f);
        EXPECT_LT(Distance2D(tiledEnds[i], walks[i].to), 0.02f);
        EXPECT_NEAR(tiledEnds[i].y, singleEnds[i].y, 0.01f);
    }
}

TEST(NavigationSystem, AgentsPassingHeadOnKeepApart) {
    auto run = [](std::vector<glm::vec3>& trace) {
        NavigationSystem nav;
        BuildOrFail(nav, navtest::OpenFloor());
        // The 0.05 m offset keeps the two from meeting exactly head on, which gives them a side to
        // pass on.
        const NavAgentId a = nav.AddAgent({-6, 0, 0.05f});
        const NavAgentId b = nav.AddAgent({6, 0, 0});
        nav.SetDestination(a, {6, 0, 0});
        nav.SetDestination(b, {-6, 0, 0.05f});
        float closest = 1e9f;
        RunUntilSettled(nav, {a, b}, 30.0f, [&] {
            closest = std::min(closest, Distance2D(nav.GetPosition(a), nav.GetPosition(b)));
            trace.push_back(nav.GetPosition(a));
            trace.push_back(nav.GetPosition(b));
        });
        EXPECT_GT(closest, 2 * 0.5f * 0.9f); // radii 0.5, barely touching at worst
        EXPECT_LT(Distance2D(nav.GetPosition(a), {6, 0, 0}), 0.1f);
        EXPECT_LT(Distance2D(nav.GetPosition(b), {-6, 0, 0.05f}), 0.1f);
    };
    std::vector<glm::vec3> first, second;
    run(first);
    run(second);
    // Exact equality over both agents' positions at every step. It also requires both runs to take
    // the same number of steps, so avoidance may not depend on anything that varies between runs.
    EXPECT_EQ(first, second); // same inputs, same motion
}

TEST(NavigationSystem, OverlappingAgentsArePushedApart) {
    struct Case {
        const char* name;
        bool firstStopped, firstAvoids, secondAvoids;
        float firstShare; // expected share of the separation done by the first agent
    };
    const Case cases[] = {
        {"both movable", false, true, true, 0.5f},
        {"first stopped", true, true, true, 0.0f},
        {"first ignores others", false, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavigationSystem nav;
        BuildOrFail(nav, navtest::OpenFloor());
        NavAgentParams first, second;
        first.obstacleAvoidance = c.firstAvoids;
        second.obstacleAvoidance = c.secondAvoids;
        const NavAgentId a = nav.AddAgent({0, 0, 0}, first);
        // 0.3 m apart with radii of 0.5 means an overlap of 0.7 m that has to be resolved.
        const NavAgentId b = nav.AddAgent({0.3f, 0, 0}, second);
        nav.SetStopped(a, c.firstStopped);
        const glm::vec3 a0 = nav.GetPosition(a), b0 = nav.GetPosition(b);
        for (int i = 0; i < 60; ++i) nav.Update(kDt);
        const glm::vec3 a1 = nav.GetPosition(a), b1 = nav.GetPosition(b);
        EXPECT_GT(Distance2D(a1, b1), 2 * 0.5f * 0.95f);
        const float moved = Distance2D(a0, a1) + Distance2D(b0, b1);
        // If both give way, each moves about 0.35 m of the 0.7 m, a share of 0.5. An agent that is
        // stopped or ignores others stays put, and the other one does the whole separation.
        EXPECT_NEAR(Distance2D(a0, a1) / moved, c.firstShare, 0.05f);
        EXPECT_LT(a1.x, b1.x); // pushed apart along the line between them, not swapped
        EXPECT_EQ(nav.GetVelocity(a), glm::vec3(0.0f)); // a push is not walking
    }

    // Two agents on exactly the same spot still split up.
    NavigationSystem nav;
    BuildOrFail(nav, navtest::OpenFloor());
    // On the same spot there is no line between the two to push along, so a direction has to come
    // from elsewhere; without one they would stay together for good.
    const NavAgentId a = nav.AddAgent({1, 0, 1}), b = nav.AddAgent({1, 0, 1});
    for (int i = 0; i < 120; ++i) nav.Update(kDt);
    EXPECT_GT(Distance2D(nav.GetPosition(a), nav.GetPosition(b)), 2 * 0.5f * 0.95f);
}

TEST(NavigationSystem, DisabledAgentsNeitherMoveNorBlock) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        NavigationSystem nav;
        BuildOrFail(nav, navtest::OpenFloor());
        const NavAgentId blocker = nav.AddAgent({0, 0, 0});
        ASSERT_TRUE(nav.SetDestination(blocker, {0, 0, 8}));
        // Stopped with a destination, it is not pushed aside, so the walker alone has to go round
        // it. That keeps blockerAt valid for the whole run.
        ASSERT_TRUE(nav.SetStopped(blocker, true)); // holds its ground when enabled
        ASSERT_TRUE(nav.SetEnabled(blocker, enabled));
        const glm::vec3 blockerAt = nav.GetPosition(blocker);
        const NavAgentId walker = nav.AddAgent({-6, 0, 0});
        ASSERT_TRUE(nav.SetDestination(walker, {6, 0, 0}));

        float closest = 1e9f;
        RunUntilSettled(nav, {walker}, 30.0f,
                        [&] { closest = std::min(closest, Distance2D(nav.GetPosition(walker), blockerAt)); });
        EXPECT_EQ(nav.GetPosition(blocker), blockerAt);
        EXPECT_LT(Distance2D(nav.GetPosition(walker), {6, 0, 0}), 0.1f);
        // Enabled, the walker must keep at least 0.9 m from the blocker, 90 percent of the two
        // radii together. Disabled, it must come within 0.05 m, which rules out any leftover
        // avoidance.
        if (enabled)
            EXPECT_GT(closest, 2 * 0.5f * 0.9f);
        else
            EXPECT_LT(closest, 0.05f); // walked straight through where it stands
    }

    // Re-enabled, it picks its path up again.
    NavigationSystem nav;
    BuildOrFail(nav, navtest::OpenFloor());
    const NavAgentId id = nav.AddAgent({0, 0, 0});
    ASSERT_TRUE(nav.SetDestination(id, {0, 0, 8}));
    ASSERT_TRUE(nav.SetEnabled(id, false));
    // Refused while disabled, and the earlier destination stays: after re-enabling, the agent goes
    // to z = 8, not z = -8.
    EXPECT_FALSE(nav.SetDestination(id, {0, 0, -8}));
    const glm::vec3 parked = nav.GetPosition(id);
    for (int i = 0; i < 30; ++i) nav.Update(kDt);
    EXPECT_EQ(nav.GetPosition(id), parked);
    EXPECT_TRUE(nav.HasPath(id));
    ASSERT_TRUE(nav.SetEnabled(id, true));
    RunUntilSettled(nav, {id}, 20.0f);
    EXPECT_LT(Distance2D(nav.GetPosition(id), {0, 0, 8}), 0.02f);
}

TEST(NavigationSystem, HeadingTurnsTowardsMotionAtAngularSpeed) {
    NavigationSystem nav;
    BuildOrFail(nav, navtest::OpenFloor());
    NavAgentParams params;
    params.angularSpeed = 90.0f;
    const NavAgentId id = nav.AddAgent({0, 0, 0}, params);
    ASSERT_TRUE(nav.SetDestination(id, {8, 0, 0})); // +x: a quarter turn from the initial +z heading
    // Rotates +z, the forward direction, and measures its angle from +z towards +x: 0 is the
    // initial heading and 90 faces the destination.
    auto yawDegrees = [&] {
        const glm::vec3 f = nav.GetRotation(id) * glm::vec3(0, 0, 1);
        return glm::degrees(std::atan2(f.x, f.z));
    };
    for (int i = 0; i < 30; ++i) nav.Update(kDt);
    // Thirty steps are half a second, so at 90 degrees a second the agent has turned 45 degrees,
    // although it is already moving along +x.
    EXPECT_NEAR(yawDegrees(), 90.0f * 30 * kDt, 1.0f);
    for (int i = 0; i < 60; ++i) nav.Update(kDt);
    // After 90 steps the turn rate alone would allow 135 degrees; the heading must stop at the
    // direction of motion without overshooting.
    EXPECT_NEAR(yawDegrees(), 90.0f, 1e-3f);
}

TEST(NavigationSystem, LongFramesAndBadTimeStepsAreSafe) {
    NavigationSystem nav;
    BuildOrFail(nav, navtest::OpenFloor());
    const NavAgentId id = nav.AddAgent({-8, 0, 0});
    ASSERT_TRUE(nav.SetDestination(id, {8, 0, 0}));
    const glm::vec3 start = nav.GetPosition(id);
    // Zero, negative and non-finite steps must be ignored altogether: a single NaN let into the
    // motion would stay in the position for good.
    for (float dt : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        nav.Update(dt);
    EXPECT_EQ(nav.GetPosition(id), start);
    // The 16 m are covered in a single call, ending on the target rather than past it, and the
    // path is cleared just as it is after many small steps.
    nav.Update(10.0f); // one long hitch still walks the whole way, in sub-steps
    EXPECT_LT(Distance2D(nav.GetPosition(id), {8, 0, 0}), 0.02f);
    EXPECT_FALSE(nav.HasPath(id));
}
