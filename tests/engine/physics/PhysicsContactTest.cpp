/*
 * Checks the contact events a PhysicsWorld reports: which pairs raise them, in which phase, with
 * what data and in what order. The tests set up colliders, step, and read Events() after a step,
 * since the list describes that step alone; StepAndTally and RestingBall do the shared groundwork.
 * A contact is expected to give one Enter, a Stay for each further step and one Exit, whatever
 * ends it. Checks on one side of a pair first find out whether that collider is a or b.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace engine;
using namespace physics_test;

namespace {
constexpr float kDt = 0.02f;

// Steps until `done` or the limit; returns the events of every step tallied for the pair.
PhaseTally StepAndTally(PhysicsWorld& w, int steps, ColliderId x, ColliderId y) {
    PhaseTally t;
    // Runs all the steps and adds up events after each one, because a tally taken only at the end
    // would see just the last step's events.
    for (int i = 0; i < steps; ++i) {
        w.Step(kDt);
        t.Add(w.Events(), x, y);
    }
    return t;
}

// A ball dropped onto the floor until it rests there (its contact reported as Stay).
struct RestingBall {
    PhysicsWorld world;
    Built floor, ball;
    RestingBall() {
        floor = AddFloor(world, 0, 100);
        ball = AddSphere(world, BodyType::Dynamic, {0, 0.6f, 0}, 0.5f, 0, false, 200);
        // The ball starts with 0.1 m of clearance, so 0.6 s is ample for the Enter to have passed
        // and Stay to have taken over before a test begins.
        for (int i = 0; i < 30; ++i) world.Step(kDt);
    }
};
} // namespace

TEST(PhysicsContacts, TriggerEnterAndExitOnceAsABodyPassesThrough) {
    // The same crossing made by a dynamic body and by a kinematic one.
    for (BodyType type : {BodyType::Dynamic, BodyType::Kinematic}) {
        SCOPED_TRACE(type == BodyType::Dynamic ? "dynamic" : "kinematic");
        PhysicsWorld world;
        Built zone = AddBox(world, BodyType::Static, {0, 1, 0}, {1, 1, 1}, 0, true, 7);
        Built mover = AddSphere(world, type, {-3, 1, 0}, 0.25f, 0, false, 8, false);
        // 5 m/s is 0.1 m per step, the same as the kinematic move below, so both kinds travel from
        // -3 to 3 in 60 steps. They overlap the zone while |x| < 0.5 + 0.25, about 15 steps.
        if (type == BodyType::Dynamic) world.SetVelocity(mover.body, {5, 0, 0});
        PhaseTally t;
        int enterStep = -1, exitStep = -1;
        for (int i = 0; i < 60; ++i) {
            if (type == BodyType::Kinematic)
                world.MoveKinematic(mover.body, world.GetPosition(mover.body) + glm::vec3(0.1f, 0, 0),
                                    glm::quat(1, 0, 0, 0));
            world.Step(kDt);
            if (Count(world.Events(), zone.collider, mover.collider, ContactPhase::Enter)) enterStep = i;
            if (Count(world.Events(), zone.collider, mover.collider, ContactPhase::Exit)) exitStep = i;
            for (const ContactEvent& e : world.Events()) {
                if (!SamePair(e, zone.collider, mover.collider)) continue;
                EXPECT_EQ(e.a == zone.collider ? e.userDataA : e.userDataB, 7u);
                EXPECT_EQ(e.a == zone.collider ? e.userDataB : e.userDataA, 8u);
            }
            t.Add(world.Events(), zone.collider, mover.collider);
        }
        EXPECT_EQ(t.enter, 1);
        EXPECT_EQ(t.exit, 1);
        EXPECT_EQ(t.collisionEvents, 0);
        EXPECT_GT(t.stay, 5);
        EXPECT_LT(enterStep, exitStep);
        EXPECT_GT(world.GetPosition(mover.body).x, 2.5f);  // went straight through
        EXPECT_NEAR(world.GetPosition(mover.body).y, 1.0f, 1e-4f);
    }
}

TEST(PhysicsContacts, CollisionEnterStayExit) {
    PhysicsWorld world;
    Built floor = AddFloor(world, 0, 100);
    Built ball = AddSphere(world, BodyType::Dynamic, {0, 2, 0}, 0.5f, 0, false, 200);
    PhaseTally t;
    bool sawEnter = false;
    for (int i = 0; i < 80; ++i) {
        world.Step(kDt);
        for (const ContactEvent& e : world.Events()) {
            if (!SamePair(e, floor.collider, ball.collider) || e.phase != ContactPhase::Enter) continue;
            sawEnter = true;
            EXPECT_FALSE(e.trigger);
            const bool ballIsA = e.a == ball.collider;
            EXPECT_EQ(ballIsA ? e.userDataA : e.userDataB, 200u);
            // The normal points from b to a; the relative velocity is a's minus b's.
            EXPECT_GT(ballIsA ? e.normal.y : -e.normal.y, 0.99f);
            // A 1.5 m drop lands at about 5.4 m/s, so passing -3 needs the speed from before the
            // impact; after it the ball is nearly still.
            EXPECT_LT(ballIsA ? e.relativeVelocity.y : -e.relativeVelocity.y, -3.0f);
            EXPECT_NEAR(e.point.y, 0.0f, 0.05f);
        }
        t.Add(world.Events(), floor.collider, ball.collider);
    }
    EXPECT_TRUE(sawEnter);
    EXPECT_EQ(t.enter, 1);
    EXPECT_EQ(t.exit, 0);
    EXPECT_GT(t.stay, 40);  // every step while resting, sleeping included

    world.SetPosition(ball.body, {0, 10, 0});
    world.Step(kDt);
    EXPECT_EQ(Count(world.Events(), floor.collider, ball.collider, ContactPhase::Exit), 1);
    EXPECT_EQ(StepAndTally(world, 5, floor.collider, ball.collider).collisionEvents, 0);
}

TEST(PhysicsContacts, ExitIsReportedWhenAColliderGoesAway) {
    struct Case {
        const char* name;
        std::function<void(RestingBall&)> action;
        bool triggerEnterAfter;
    };
    const Case cases[] = {
        {"collider removed", [](RestingBall& r) { r.world.RemoveCollider(r.ball.collider); }, false},
        {"collider disabled", [](RestingBall& r) { r.world.SetColliderEnabled(r.ball.collider, false); }, false},
        {"body destroyed", [](RestingBall& r) { r.world.DestroyBody(r.ball.body); }, false},
        {"turned into a trigger", [](RestingBall& r) { r.world.SetTrigger(r.ball.collider, true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestingBall r;
        // The Exit expected below only means something if the pair is in contact, and reported
        // once, before the action.
        ASSERT_EQ(Count(r.world.Events(), r.floor.collider, r.ball.collider, ContactPhase::Stay), 1);
        c.action(r);
        r.world.Step(kDt);
        int exits = 0;
        for (const ContactEvent& e : r.world.Events()) {
            if (!SamePair(e, r.floor.collider, r.ball.collider)) continue;
            // Only the case that turns the ball into a trigger may report trigger events here: its
            // collision ends as a trigger overlap begins, so one pair can have both an Exit and an
            // Enter in this step.
            if (e.trigger) {
                EXPECT_TRUE(c.triggerEnterAfter);
                EXPECT_EQ(e.phase, ContactPhase::Enter);
                continue;
            }
            ASSERT_EQ(e.phase, ContactPhase::Exit);
            ++exits;
            // The saved userData travels with the Exit even though the collider is gone.
            const bool ballIsA = e.a == r.ball.collider;
            EXPECT_EQ(ballIsA ? e.userDataA : e.userDataB, 200u);
            EXPECT_EQ(ballIsA ? e.userDataB : e.userDataA, 100u);
        }
        EXPECT_EQ(exits, 1);
        // collisionEvents leaves out trigger events, so the overlap that goes on in the last case
        // does not count against this check.
        PhaseTally later = StepAndTally(r.world, 3, r.floor.collider, r.ball.collider);
        EXPECT_EQ(later.collisionEvents, 0);
    }
}

TEST(PhysicsContacts, MovingATriggerAwayFromASleepingBodyEndsTheOverlap) {
    RestingBall r;
    Built zone = AddBox(r.world, BodyType::Static, {0, 1, 0}, {3, 2, 3}, 0, true);
    PhaseTally before = StepAndTally(r.world, 200, zone.collider, r.ball.collider);
    ASSERT_TRUE(r.world.IsSleeping(r.ball.body));
    EXPECT_EQ(before.enter, 1);
    // Just clear of the ball, so the bounding boxes (with their margins) still meet.
    r.world.SetPosition(zone.body, {2.03f, 1, 0});
    // At x = 2.03 the zone's edge is at 2.03 - 1.5 = 0.53, just 0.03 m from the ball's at 0.5.
    // Meeting bounds are not enough for an overlap: the exact shapes decide, so there is no
    // further Stay before the Exit.
    PhaseTally after = StepAndTally(r.world, 3, zone.collider, r.ball.collider);
    EXPECT_EQ(after.exit, 1);
    EXPECT_EQ(after.stay, 0);
}

TEST(PhysicsContacts, WhichBodyTypesRaiseEvents) {
    struct Case {
        const char* name;
        BodyType typeA;
        bool triggerA;
        BodyType typeB;
        bool triggerB;
        bool expectCollision;
        bool expectTrigger;
    };
    // Two rules cover the table. A collision needs two solid colliders and at least one dynamic
    // body; a trigger event needs a trigger and at least one body that is not static. Hence a
    // solid kinematic box on static ground raises nothing, but the same box as a trigger does.
    const Case cases[] = {
        {"kinematic on static", BodyType::Kinematic, false, BodyType::Static, false, false, false},
        {"kinematic trigger on static", BodyType::Kinematic, true, BodyType::Static, false, false, true},
        {"static trigger on static", BodyType::Static, true, BodyType::Static, false, false, false},
        {"dynamic on kinematic", BodyType::Dynamic, false, BodyType::Kinematic, false, true, false},
        {"dynamic on dynamic", BodyType::Dynamic, false, BodyType::Dynamic, false, true, false},
        {"dynamic in static trigger", BodyType::Dynamic, false, BodyType::Static, true, false, true},
        {"kinematic trigger in static trigger", BodyType::Kinematic, true, BodyType::Static, true, false, true},
        {"dynamic on kinematic trigger", BodyType::Dynamic, false, BodyType::Kinematic, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world;
        // Without gravity nothing but the contact itself moves the pair. The centres are 0.9 m
        // apart, so the boxes overlap by 0.1 m from the first step.
        world.SetGravity({0, 0, 0});
        // Two overlapping unit boxes.
        Built a = AddBox(world, c.typeA, {0, 0.9f, 0}, {1, 1, 1}, 0, c.triggerA);
        Built b = AddBox(world, c.typeB, {0, 0, 0}, {1, 1, 1}, 0, c.triggerB);
        PhaseTally t = StepAndTally(world, 3, a.collider, b.collider);
        EXPECT_EQ(t.collisionEvents > 0, c.expectCollision);
        EXPECT_EQ(t.triggerEvents > 0, c.expectTrigger);
        if (c.expectCollision || c.expectTrigger) {
            // Three steps give one Enter and two Stays, also for the solid pairs that are pushed
            // apart meanwhile: a contact must not flicker while they separate.
            EXPECT_EQ(t.enter, 1);
            EXPECT_EQ(t.stay, 2);
        }
    }
}

TEST(PhysicsContacts, IgnoredPairsNeverCollideUntilReenabled) {
    PhysicsWorld world;
    Built floor = AddFloor(world);
    Built ball = AddSphere(world, BodyType::Dynamic, {0, 2, 0}, 0.5f);
    world.IgnoreCollision(ball.collider, floor.collider);
    EXPECT_TRUE(world.IsCollisionIgnored(floor.collider, ball.collider));
    PhaseTally t = StepAndTally(world, 60, floor.collider, ball.collider);
    EXPECT_EQ(t.collisionEvents, 0);
    EXPECT_EQ(t.triggerEvents, 0);
    EXPECT_LT(world.GetPosition(ball.body).y, -2.0f);  // fell straight through

    world.IgnoreCollision(ball.collider, floor.collider, false);
    EXPECT_FALSE(world.IsCollisionIgnored(floor.collider, ball.collider));
    world.SetPosition(ball.body, {0, 2, 0});
    // The ball has been falling for 1.2 s, so its speed is cleared too and the second drop starts
    // from rest like the first.
    world.SetVelocity(ball.body, {0, 0, 0});
    t = StepAndTally(world, 80, floor.collider, ball.collider);
    EXPECT_EQ(t.enter, 1);
    EXPECT_NEAR(world.GetPosition(ball.body).y, 0.5f, 0.02f);

    // Ignoring a pair already in contact drops it at once, with one Exit.
    world.IgnoreCollision(floor.collider, ball.collider);
    t = StepAndTally(world, 30, floor.collider, ball.collider);
    EXPECT_EQ(t.exit, 1);
    EXPECT_EQ(t.enter, 0);
    EXPECT_LT(world.GetPosition(ball.body).y, 0.0f);
}

TEST(PhysicsContacts, IgnoringOneColliderOfACompound) {
    PhysicsWorld world;
    Built floor = AddFloor(world);
    BodyDesc bd;
    bd.position = {0, 1.6f, 0};
    BodyId body = world.CreateBody(bd);
    ColliderDesc lower;
    lower.center = {0, -1, 0};
    lower.userData = 1;
    ColliderId lowerId = world.AddCollider(body, lower);
    ColliderDesc upper;
    upper.center = {0, 1, 0};
    upper.size = {3, 0.2f, 3};
    upper.userData = 2;
    ColliderId upperId = world.AddCollider(body, upper);
    // The lower box lands; the upper one never touches.
    PhaseTally lowerTally = StepAndTally(world, 60, floor.collider, lowerId);
    EXPECT_EQ(lowerTally.enter, 1);
    EXPECT_EQ(Count(world.Events(), floor.collider, upperId, ContactPhase::Stay), 0);
    EXPECT_NEAR(world.GetPosition(body).y, 1.5f, 0.02f);

    // Without the lower box, the body sinks until the wide upper box rests on the floor.
    world.IgnoreCollision(lowerId, floor.collider);
    PhaseTally upperTally;
    for (int i = 0; i < 100; ++i) {
        world.Step(kDt);
        upperTally.Add(world.Events(), floor.collider, upperId);
        EXPECT_EQ(Count(world.Events(), floor.collider, lowerId, ContactPhase::Enter), 0);
    }
    EXPECT_EQ(upperTally.enter, 1);
    // The upper box is 0.2 thick and centred 1 m up, so its underside is 0.9 m above the origin
    // and meets the floor when the origin is at -0.9. Stopping there shows that ignoring works per
    // collider and not per body.
    EXPECT_NEAR(world.GetPosition(body).y, -0.9f, 0.03f);
}

TEST(PhysicsContacts, LayerCollisionMatrix) {
    PhysicsWorld world;
    world.SetLayerCollision(1, 2, false);
    EXPECT_FALSE(world.LayersCollide(2, 1));
    EXPECT_TRUE(world.LayersCollide(1, 1));
    Built floor = AddFloor(world, 2);
    Built ghost = AddSphere(world, BodyType::Dynamic, {0, 2, 0}, 0.5f, 1);
    // This ball on layer 3 is the control: it lands on the same floor in the same steps while the
    // one on layer 1 falls through.
    Built solid = AddSphere(world, BodyType::Dynamic, {3, 2, 0}, 0.5f, 3);
    PhaseTally ghostTally, solidTally;
    for (int i = 0; i < 80; ++i) {
        world.Step(kDt);
        ghostTally.Add(world.Events(), floor.collider, ghost.collider);
        solidTally.Add(world.Events(), floor.collider, solid.collider);
    }
    EXPECT_LT(world.GetPosition(ghost.body).y, -2.0f);
    EXPECT_EQ(ghostTally.enter, 0);
    EXPECT_NEAR(world.GetPosition(solid.body).y, 0.5f, 0.02f);
    EXPECT_EQ(solidTally.enter, 1);

    // The pair is named the other way round than when it was switched off, so this depends on the
    // matrix being symmetric.
    world.SetLayerCollision(2, 1, true);
    world.SetPosition(ghost.body, {0, 2, 0});
    world.SetVelocity(ghost.body, {0, 0, 0});
    for (int i = 0; i < 80; ++i) world.Step(kDt);
    EXPECT_NEAR(world.GetPosition(ghost.body).y, 0.5f, 0.02f);

    // Moving a collider to a filtered layer at run time takes effect as well.
    world.SetLayerCollision(2, 4, false);
    world.SetColliderLayer(solid.collider, 4);
    // The ball has been resting on the floor for over two seconds, so the new layer has to end an
    // existing contact, not just prevent a new one, and set the ball moving again.
    for (int i = 0; i < 60; ++i) world.Step(kDt);
    EXPECT_LT(world.GetPosition(solid.body).y, -1.0f);
}

TEST(PhysicsContacts, EventsAreOrderedByPair) {
    PhysicsWorld world;
    AddFloor(world);
    for (int i = 0; i < 10; ++i)
        AddBox(world, BodyType::Dynamic, {0.2f * static_cast<float>(i % 2), 0.5f + 1.05f * static_cast<float>(i), 0},
               {1, 1, 1});
    // The boxes start 0.05 m apart and stack up, giving ten neighbouring pairs with the floor
    // included; the check below asks for more than five events so that there is an order to test.
    for (int i = 0; i < 60; ++i) world.Step(kDt);
    const auto& events = world.Events();
    ASSERT_GT(events.size(), 5u);
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_LT(events[i].a.index, events[i].b.index);
        if (i > 0) {
            // Strictly less rules out a pair listed twice in one step as well as a wrong order.
            // Pairs compare by a's index first and then b's, so (1, 4) comes before (2, 3).
            EXPECT_LT(std::tie(events[i - 1].a.index, events[i - 1].b.index),
                      std::tie(events[i].a.index, events[i].b.index));
        }
    }
}
