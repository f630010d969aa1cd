#include <gtest/gtest.h>

#include "engine/physics/ContactTracker.h"

using namespace engine;

namespace {
ContactTracker::Touch MakeTouch(uint32_t a, uint32_t b, float separation, bool trigger = false) {
    ContactTracker::Touch t;
    t.a = {a, 1};
    t.b = {b, 1};
    t.trigger = trigger;
    t.userDataA = 100 + a;
    t.userDataB = 100 + b;
    t.normal = {0, 1, 0};
    t.relativeVelocity = {0, -2, 0};
    t.separation = separation;
    return t;
}
} // namespace

TEST(ContactTracker, DiffsStepsIntoOrderedEvents) {
    ContactTracker tracker;
    // Reported the wrong way round and twice: one canonical pair, deepest contact kept.
    tracker.Add(MakeTouch(5, 2, -0.01f));
    auto deeper = MakeTouch(5, 2, -0.03f);
    deeper.point = {1, 2, 3};
    tracker.Add(deeper);
    tracker.Add(MakeTouch(1, 3, 0.0f, true));
    tracker.EndStep();
    ASSERT_EQ(tracker.Events().size(), 2u);
    const ContactEvent& first = tracker.Events()[0];
    const ContactEvent& second = tracker.Events()[1];
    EXPECT_EQ(first.a.index, 1u);
    EXPECT_TRUE(first.trigger);
    EXPECT_EQ(second.a.index, 2u);
    EXPECT_EQ(second.b.index, 5u);
    EXPECT_EQ(second.phase, ContactPhase::Enter);
    EXPECT_EQ(second.userDataA, 102u);
    EXPECT_EQ(second.userDataB, 105u);
    EXPECT_EQ(second.normal, glm::vec3(0, -1, 0));  // flipped with the pair
    EXPECT_EQ(second.relativeVelocity, glm::vec3(0, 2, 0));
    EXPECT_EQ(second.point, glm::vec3(1, 2, 3));

    // Same pair as a collision and as a trigger are separate; the old trigger pair exits.
    tracker.Add(MakeTouch(2, 5, -0.02f));
    tracker.Add(MakeTouch(1, 3, 0.0f, false));
    tracker.EndStep();
    ASSERT_EQ(tracker.Events().size(), 3u);
    EXPECT_EQ(tracker.Events()[0].phase, ContactPhase::Enter);  // 1-3 collision
    EXPECT_FALSE(tracker.Events()[0].trigger);
    EXPECT_EQ(tracker.Events()[1].phase, ContactPhase::Exit);   // 1-3 trigger
    EXPECT_TRUE(tracker.Events()[1].trigger);
    EXPECT_EQ(tracker.Events()[2].phase, ContactPhase::Stay);   // 2-5

    // Nothing touches any more: both remaining pairs exit with their last data.
    tracker.EndStep();
    ASSERT_EQ(tracker.Events().size(), 2u);
    EXPECT_EQ(tracker.Events()[1].phase, ContactPhase::Exit);
    EXPECT_EQ(tracker.Events()[1].userDataB, 105u);
    tracker.EndStep();
    EXPECT_TRUE(tracker.Events().empty());

    // A reused slot (new generation) is a different collider.
    tracker.Add(MakeTouch(2, 5, 0.0f));
    tracker.EndStep();
    auto reborn = MakeTouch(2, 5, 0.0f);
    reborn.b.generation = 2;
    tracker.Add(reborn);
    tracker.EndStep();
    ASSERT_EQ(tracker.Events().size(), 2u);
    EXPECT_EQ(tracker.Events()[0].phase, ContactPhase::Exit);
    EXPECT_EQ(tracker.Events()[1].phase, ContactPhase::Enter);
}
