/*
 * Checks how a capsule character meets floors, walls, steps, slopes, ceilings, loose bodies and
 * trigger zones. The fixture builds a floor and a character just above it, and tests then place
 * boxes whose faces sit at known x or y values, so expected stopping positions follow from the
 * radius, height and skin. Longer walks go through a helper that does one character move and then
 * one world step per frame, feeding the grounded state back into the fall speed. Single moves are
 * issued directly where one displacement is what matters. The slope test builds a separate world
 * for each angle instead of using the fixture's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "tests/engine/physics/PhysicsTestUtil.h"

using namespace engine;
using namespace physics_test;

namespace {

constexpr float kDt = 0.02f;
constexpr float kRadius = 0.4f;
constexpr float kHeight = 1.8f;
// Tolerance for resting and stopping distances: a character may settle up to this far from a
// surface, so the checks accept a band rather than an exact contact position.
constexpr float kSkin = 0.05f;

class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        floor = AddFloor(world);
        // Centre height is 0.9 + 0.05 + 0.01 = 0.96, which leaves the feet 6 cm above y = 0. The
        // character therefore starts in the air and needs a downward move before it is grounded.
        character = Spawn({0, kHeight * 0.5f + kSkin + 0.01f, 0});
    }

    CharacterId Spawn(glm::vec3 at) {
        CharacterDesc d;
        d.radius = kRadius;
        d.height = kHeight;
        d.stepOffset = 0.3f;
        d.slopeLimit = 45.0f;
        d.skinWidth = kSkin;
        d.position = at;
        d.userData = 77;
        return world.CreateCharacter(d);
    }

    // Walks with a horizontal velocity for some frames, applying gravity the
    // way a player controller would. Returns every flag seen.
    CollisionFlags Walk(glm::vec3 velocity, int frames) {
        CollisionFlags seen = CollisionFlags::None;
        for (int i = 0; i < frames; ++i) {
            // On the ground a constant -1 m/s presses it down 2 cm per frame, so contact is found
            // again on the next move. In the air the speed grows by about 0.196 m/s per frame.
            verticalSpeed = world.IsGrounded(character) ? -1.0f : verticalSpeed - 9.81f * kDt;
            glm::vec3 move(velocity.x * kDt, verticalSpeed * kDt, velocity.z * kDt);
            seen |= world.Move(character, move, kDt);
            world.Step(kDt);
        }
        return seen;
    }

    // Uses the current height rather than kHeight, so it stays right while crouched. A centre at
    // 0.95 with height 1.8 gives 0.05.
    float Bottom() const { return world.GetPosition(character).y - world.GetHeight(character) * 0.5f; }

    PhysicsWorld world;
    Built floor;
    CharacterId character;
    // Carried from one Walk call to the next. A test that teleports the character and walks again
    // should reset it, or the old fall speed carries over.
    float verticalSpeed = 0.0f;
};

// Static ramp whose top surface rises from ground level at x = 2 at `degrees`.
void AddRamp(PhysicsWorld& w, float degrees) {
    const float a = glm::radians(degrees);
    const glm::vec3 along(std::cos(a), std::sin(a), 0);
    const glm::vec3 normal(-std::sin(a), std::cos(a), 0);
    // Start at the low end of the top surface, go half the 10 m length up the slope, then half the
    // 1 m thickness down into the box. At 30 degrees the centre lands near (6.58, 2.07).
    const glm::vec3 centre = glm::vec3(2, 0, 0) + along * 5.0f - normal * 0.5f;
    AddBox(w, BodyType::Static, centre, {10, 1, 6}, 0, false, 0, glm::angleAxis(a, glm::vec3(0, 0, 1)));
}

} // namespace

TEST_F(CharacterTest, GroundedOnlyWhenTouchingBelow) {
    CollisionFlags f = world.Move(character, {0, -0.1f, 0});
    EXPECT_TRUE(HasFlag(f, CollisionFlags::Below));
    EXPECT_TRUE(world.IsGrounded(character));
    EXPECT_GE(Bottom(), -1e-3f);
    EXPECT_LE(Bottom(), kSkin + 0.01f);
    // Standing still with gravity keeps it grounded without sinking.
    Walk({0, 0, 0}, 20);
    EXPECT_TRUE(world.IsGrounded(character));
    EXPECT_GE(Bottom(), -1e-3f);

    world.SetPosition(character, {0, 5, 0});
    f = world.Move(character, {0, -0.1f, 0});
    EXPECT_EQ(f, CollisionFlags::None);
    EXPECT_FALSE(world.IsGrounded(character));
    EXPECT_NEAR(world.GetPosition(character).y, 4.9f, 1e-4f);
    // No time step is passed to this move, so the expected -5 m/s also pins the default step to
    // 0.02 s.
    EXPECT_NEAR(world.GetVelocity(character).y, -0.1f / 0.02f, 1e-3f);
}

TEST_F(CharacterTest, WalksIntoAWallAndSlidesAlongIt) {
    Built wall = AddBox(world, BodyType::Static, {2.5f, 1, 0}, {1, 2, 40});  // face at x = 2
    // 4 m/s on the diagonal is about 2.83 m/s on each axis, enough to reach the wall and keep
    // pressing into it.
    const glm::vec3 diagonal = glm::normalize(glm::vec3(1, 0, 1)) * 4.0f;
    CollisionFlags seen = CollisionFlags::None;
    float maxX = -1.0f;
    for (int i = 0; i < 60; ++i) {
        // One frame per call, so maxX also catches a brief penetration that a later frame would
        // have corrected.
        seen |= Walk(diagonal, 1);
        maxX = std::max(maxX, world.GetPosition(character).x);
    }
    EXPECT_TRUE(HasFlag(seen, CollisionFlags::Sides));
    EXPECT_LE(maxX, 2.0f - kRadius + 1e-3f);
    EXPECT_GE(maxX, 2.0f - kRadius - kSkin - 0.02f);  // it reached the wall
    // Free walking would cover 3.4 m along Z; sliding keeps most of it.
    EXPECT_GT(world.GetPosition(character).z, 2.5f);
    EXPECT_TRUE(world.IsGrounded(character));
    (void)wall;
}

TEST_F(CharacterTest, ClimbsSmallStepsButNotTallOnes) {
    struct Case {
        float height;
        bool climbs;
    };
    // The heights straddle the 0.3 m step offset set in Spawn: 0.28 is just under it, 0.6 well
    // over.
    for (const Case& c : {Case{0.2f, true}, Case{0.28f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.height);
        PhysicsWorld& w = world;
        Built step = AddBox(w, BodyType::Static, {4, c.height * 0.5f, 0}, {4, c.height, 6});  // face at x = 2
        // All cases share one character, so position and fall speed go back to the start before
        // each walk.
        w.SetPosition(character, {0, kHeight * 0.5f + kSkin, 0});
        verticalSpeed = 0.0f;
        Walk({0, 0, 0}, 2);
        // 80 frames at 3 m/s cover 4.8 m. The step spans x = 2 to 6, so a climber is still on top
        // when its height is checked.
        Walk({3, 0, 0}, 80);
        const glm::vec3 p = world.GetPosition(character);
        if (c.climbs) {
            EXPECT_GT(p.x, 3.0f);
            EXPECT_NEAR(Bottom(), c.height, kSkin + 0.01f);
        } else {
            EXPECT_LE(p.x, 2.0f - kRadius + 1e-3f);
            EXPECT_NEAR(Bottom(), 0.0f, kSkin + 0.01f);
        }
        EXPECT_TRUE(world.IsGrounded(character));
        // The next case puts its step in the same place, so this one has to go first.
        w.DestroyBody(step.body);
    }
}

TEST_F(CharacterTest, StandsOnWalkableSlopesAndSlidesOffSteepOnes) {
    struct Case {
        float degrees;
        bool walkable;
    };
    for (const Case& c : {Case{30.0f, true}, Case{60.0f, false}}) {
        SCOPED_TRACE(c.degrees);
        PhysicsWorld w;
        AddFloor(w);
        AddRamp(w, c.degrees);
        // Slope limit and step offset are not set here, so unlike in Spawn this character runs on
        // the CharacterDesc defaults.
        CharacterDesc d;
        d.radius = kRadius;
        d.height = kHeight;
        d.skinWidth = kSkin;
        d.position = {0, kHeight * 0.5f + kSkin, 0};
        CharacterId ch = w.CreateCharacter(d);
        float vy = 0.0f;
        // Same gravity rule as the fixture's Walk, which is tied to the fixture's own world and
        // character.
        auto walk = [&](float vx, int frames) {
            for (int i = 0; i < frames; ++i) {
                vy = w.IsGrounded(ch) ? -1.0f : vy - 9.81f * kDt;
                w.Move(ch, {vx * kDt, vy * kDt, 0}, kDt);
                w.Step(kDt);
            }
        };
        // Walk uphill.
        walk(3.0f, 60);
        const glm::vec3 top = w.GetPosition(ch);
        if (c.walkable) {
            // On flat ground 60 frames would reach x = 3.6. The 30 degree ramp has risen (3.6 - 2)
            // * tan 30 = 0.92 m there, hence the 0.8 m bound below.
            EXPECT_GT(top.x, 3.4f);  // the slope does not slow the walk much
            EXPECT_GT(top.y - d.position.y, 0.8f);
            EXPECT_TRUE(w.IsGrounded(ch));
            // Stop: the character stays put on the slope.
            walk(0.0f, 40);
            EXPECT_NEAR(w.GetPosition(ch).x, top.x, 0.02f);
            EXPECT_NEAR(w.GetPosition(ch).y, top.y, 0.02f);
            EXPECT_TRUE(w.IsGrounded(ch));
        } else {
            EXPECT_LT(top.y - d.position.y, 0.1f);  // the step offset does not help either
        }
        // Put it onto the slope surface higher up and let go.
        const float a = glm::radians(c.degrees);
        const glm::vec3 surface = glm::vec3(2, 0, 0) + glm::vec3(std::cos(a), std::sin(a), 0) * 3.0f;
        const glm::vec3 normal(-std::sin(a), std::cos(a), 0);
        // The capsule stays upright, so only its lower sphere is offset along the slope normal.
        // The centre then sits 0.9 - 0.4 = 0.5 m straight above that sphere's centre.
        const glm::vec3 start = surface + normal * (kRadius + kSkin) + glm::vec3(0, kHeight * 0.5f - kRadius, 0);
        w.SetPosition(ch, start);
        vy = 0.0f;
        walk(0.0f, 40);
        const glm::vec3 end = w.GetPosition(ch);
        if (c.walkable) {
            EXPECT_NEAR(end.x, start.x, 0.05f);
            EXPECT_TRUE(w.IsGrounded(ch));
        } else {
            EXPECT_LT(end.x, start.x - 0.5f);  // slid down and away
            EXPECT_LT(end.y, start.y - 0.5f);
        }
    }
}

TEST_F(CharacterTest, BlockedByDynamicBodiesWithoutPushingThem) {
    Built crate = AddBox(world, BodyType::Dynamic, {2, 0.5f, 0}, {1, 1, 1});
    // Let the crate settle first, so its own settling is not counted as a push from the character.
    for (int i = 0; i < 20; ++i) world.Step(kDt);
    const glm::vec3 before = world.GetPosition(crate.body);
    Walk({3, 0, 0}, 60);
    // The crate's near face is at x = 1.5, so the centre must stop by 1.1; an open walk would
    // reach 3.6.
    EXPECT_LE(world.GetPosition(character).x, 1.5f - kRadius + 1e-3f);
    EXPECT_NEAR(glm::length(world.GetPosition(crate.body) - before), 0.0f, 2e-3f);

    // Bodies landing on the character rest on it.
    Built ball = AddSphere(world, BodyType::Dynamic, world.GetPosition(character) + glm::vec3(0, 3, 0), 0.3f);
    for (int i = 0; i < 60; ++i) {
        world.Move(character, {0, -0.02f, 0}, kDt);
        world.Step(kDt);
    }
    const float head = world.GetPosition(character).y + kHeight * 0.5f;
    EXPECT_NEAR(world.GetPosition(ball.body).y, head + 0.3f, 0.05f);
}

TEST_F(CharacterTest, IsPushedOutOfGeometryItStartsIn) {
    AddBox(world, BodyType::Static, {1.1f, 1, 0}, {1, 2, 4});  // face at x = 0.6
    // The capsule's side reaches x = 0.9, 0.3 m inside the wall. The move that follows is purely
    // downward, so any sideways shift comes from resolving the overlap.
    world.SetPosition(character, {0.5f, kHeight * 0.5f + kSkin, 0});
    world.Move(character, {0, -0.01f, 0});
    EXPECT_LE(world.GetPosition(character).x, 0.6f - kRadius + 1e-3f);
    EXPECT_GT(world.GetPosition(character).x, 0.6f - kRadius - 0.05f);  // pushed out sideways, not flung
    EXPECT_TRUE(world.IsGrounded(character));
}

TEST_F(CharacterTest, HeadHitsTheCeiling) {
    AddBox(world, BodyType::Static, {0, 3.0f, 0}, {4, 1, 4});  // underside at y = 2.5
    // The head starts at 1.86, so a full 1 m rise would end at 2.86, well past the underside.
    CollisionFlags f = world.Move(character, {0, 1.0f, 0});
    EXPECT_TRUE(HasFlag(f, CollisionFlags::Above));
    EXPECT_LE(world.GetPosition(character).y + kHeight * 0.5f, 2.5f + 1e-3f);
}

TEST_F(CharacterTest, CrouchesAndStandsUpOnlyWhenThereIsRoom) {
    Walk({0, 0, 0}, 3);
    const float bottom = Bottom();
    ASSERT_TRUE(world.SetHeight(character, 1.0f));
    EXPECT_FLOAT_EQ(world.GetHeight(character), 1.0f);
    // Shrinking keeps the feet in place: the centre drops by half the height change, 0.4 m.
    EXPECT_NEAR(Bottom(), bottom, 1e-5f);

    // Crawl under a low ceiling (underside at y = 1.3) and try to stand.
    Built ceiling = AddBox(world, BodyType::Static, {3, 1.8f, 0}, {2, 1, 4});
    // 50 frames at 3 m/s bring it to about x = 3, the middle of a ceiling that spans x = 2 to 4.
    Walk({3, 0, 0}, 50);
    ASSERT_GT(world.GetPosition(character).x, 2.5f);
    ASSERT_LT(world.GetPosition(character).x, 3.5f);
    EXPECT_FALSE(world.SetHeight(character, kHeight));
    // A refused change must leave the crouched height as it was.
    EXPECT_FLOAT_EQ(world.GetHeight(character), 1.0f);
    Walk({3, 0, 0}, 50);
    ASSERT_GT(world.GetPosition(character).x, 5.0f);
    EXPECT_TRUE(world.SetHeight(character, kHeight));
    EXPECT_NEAR(Bottom(), bottom, 0.02f);
    // The taller capsule is what rays now see.
    auto hit = world.Raycast(world.GetPosition(character) + glm::vec3(0, 3, 0), {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, world.GetCharacterCollider(character));
    EXPECT_NEAR(hit->point.y, Bottom() + kHeight, 1e-3f);
    (void)ceiling;
}

TEST_F(CharacterTest, StepLiftDoesNotCatchOnALowCeilingEdge) {
    // Head clearance under the ceiling (0.2 m) is less than the step offset, so
    // a lifted stride would hit the ceiling's edge; the level stride gets through.
    AddBox(world, BodyType::Static, {4, 2.55f, 0}, {4, 1, 4});  // underside at y = 2.05, from x = 2
    world.SetPosition(character, {1.2f, kHeight * 0.5f + kSkin, 0});
    world.Move(character, {0, -0.01f, 0});
    ASSERT_TRUE(world.IsGrounded(character));
    world.Move(character, {1.0f, -0.01f, 0});
    // The whole stride is kept, 1.2 + 1.0 = 2.2, which puts the centre past the ceiling's edge.
    EXPECT_NEAR(world.GetPosition(character).x, 2.2f, 1e-3f);
    EXPECT_TRUE(world.IsGrounded(character));
}

TEST_F(CharacterTest, EntersAndLeavesTriggers) {
    Built zone = AddBox(world, BodyType::Static, {2, 1, 0}, {1, 2, 2}, 0, true, 5);
    const ColliderId me = world.GetCharacterCollider(character);
    PhaseTally t;
    for (int i = 0; i < 70; ++i) {
        // One frame per pass, so the events are read after every step and the tally misses no
        // enter or exit.
        Walk({4, 0, 0}, 1);
        t.Add(world.Events(), zone.collider, me);
        for (const ContactEvent& e : world.Events()) {
            if (!SamePair(e, zone.collider, me)) continue;
            EXPECT_TRUE(e.trigger);
            // The character may be either side of the pair, so its id picks the matching user
            // data, the 77 given in Spawn.
            EXPECT_EQ(e.a == me ? e.userDataA : e.userDataB, 77u);
        }
    }
    EXPECT_GT(world.GetPosition(character).x, 4.0f);  // walked straight through
    EXPECT_EQ(t.enter, 1);
    EXPECT_EQ(t.exit, 1);
    EXPECT_EQ(t.collisionEvents, 0);
    // Standing on the floor is no event: the character is not a rigid body.
    EXPECT_EQ(Count(world.Events(), floor.collider, me, ContactPhase::Stay), 0);
}
